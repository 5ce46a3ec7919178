// Object model of the runtime: TObject, TPersistent, TComponent, events and exceptions.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "KYR_runtime_strings.h"

namespace KYR_runtime {

// Root of the class tree. Objects are deleted through a TObject pointer.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The unqualified C++ class name, e.g. "TStringArray"; used in runtime messages.
  [[nodiscard]] String ClassName() const;
};

// Deletes an object; a null pointer does nothing.
inline void Free(TObject* Obj) {
  delete Obj;
}

// An event bound to an object, called only when assigned (non-empty).
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Base of all runtime and library exceptions. The message is kept as UTF-16 text;
// what() returns it in UTF-8.
class Exception : public std::exception {
 public:
  // Keeps Msg as the message.
  explicit Exception(String Msg);
  // The message text.
  [[nodiscard]] const String& Message() const noexcept { return FMessage; }
  // The message in UTF-8.
  [[nodiscard]] const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  String FMessage;
  std::string FUtf8;
};

// Input/output failure of a file operation; ErrorCode() is the code IOResult reports.
class EInOutError : public Exception {
 public:
  // An error with the code Code (ioFileNotFound, ...) and the message Msg.
  EInOutError(int32_t Code, String Msg) : Exception(std::move(Msg)), FErrorCode(Code) {}
  // The error code, as IOResult would report it.
  [[nodiscard]] int32_t ErrorCode() const noexcept { return FErrorCode; }

 private:
  int32_t FErrorCode;
};

class EConvertError : public Exception {
 public:
  // Takes the message text.
  using Exception::Exception;
};
class EVariantError : public Exception {
 public:
  // Takes the message text.
  using Exception::Exception;
};
class EStreamError : public Exception {
 public:
  // Takes the message text.
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EListError : public Exception {
 public:
  // Takes the message text.
  using Exception::Exception;
};

// An object that can copy its state from another.
class TPersistent : public TObject {
 public:
  // Default: asks Source->AssignTo(this); raises EConvertError when Source is null.
  virtual void Assign(TPersistent* Source);
  // Default: raises EConvertError ("Cannot assign a X to a Y").
  virtual void AssignTo(TPersistent* Dest);
};

// A named persistent object that may own other components. An owner deletes the
// components it owns when it is destroyed; without an owner the caller owns it.
class TComponent : public TPersistent {
 public:
  // A component owned by AOwner (added to its components), or by the caller when null.
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;

  // The component's name, empty until set; error messages quote it.
  [[nodiscard]] const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  // The owner, or null.
  [[nodiscard]] TComponent* Owner() const { return FOwner; }
  // The number of components this one owns.
  [[nodiscard]] int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
  // The owned component at Index (0-based, in the order they were added); an Index out of
  // range throws std::out_of_range.
  [[nodiscard]] TComponent* Components(int32_t Index) const { return FComponents.at(Index); }

 private:
  void InsertComponent(TComponent* Child);
  void RemoveComponent(TComponent* Child);

  TComponent* FOwner = nullptr;
  String FName;
  std::vector<TComponent*> FComponents;
};

}  // namespace KYR_runtime
