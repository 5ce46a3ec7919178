// The C interface between the library and the GTK save-dialog plug-in
// (libkyr_gtkdialog.so). The plug-in links no code of the library: the library hands it
// the dialog's settings and the functions it calls back, and the plug-in hands back the
// user's choice through them. Text is UTF-8; file names and folders are native bytes.
#pragma once

#include <cstdint>

extern "C" {

// What the plug-in offers the library's type-change handler while the dialog is shown.
struct KyrSaveDialogNameBox {
  void* Box;
  // The current text of the file-name box (UTF-8), valid until the next call.
  const char* (*GetText)(void* Box);
  // Replaces the text of the file-name box (UTF-8).
  void (*SetText)(void* Box, const char* Text);
};

struct KyrSaveDialogRequest {
  uint32_t StructSize;   // sizeof(KyrSaveDialogRequest), checked by the plug-in
  const char* Title;     // UTF-8; empty: the plug-in's default title
  const char* Folder;    // native; empty: none
  const char* FileName;  // native; may hold a folder in front of the name
  int32_t TypeCount;
  const char* const* TypeNames;  // UTF-8 display names, TypeCount of them
  const char* const* TypeMasks;  // masks such as "*.txt" or "*.htm;*.html"
  int32_t TypeIndex;             // 1-based; out of range: the first type
  void* Context;                 // passed back to the functions below
  // The user picked type NewIndex (1-based). A result other than 0 asks the plug-in to
  // close the dialog as cancelled (the library's handler failed).
  int32_t (*TypeChanged)(void* Context, int32_t NewIndex, const KyrSaveDialogNameBox* NameBox);
  // The dialog closed: Confirmed is 1 when the user accepted FileName (native, with its
  // folder) and TypeIndex.
  void (*Closed)(void* Context, int32_t Confirmed, const char* FileName, int32_t TypeIndex);
};

// The plug-in's entry point: shows the dialog modally and returns 0, having called
// Closed once; or returns an error code without showing anything (kyrSaveDialogNoDisplay).
using KyrSaveDialogRunFn = uint32_t (*)(const KyrSaveDialogRequest* Request);

}  // extern "C"

// The name of the plug-in and of its entry point.
inline constexpr const char* kSaveDialogPlugin = "gtkdialog";
inline constexpr const char* kSaveDialogEntry = "KyrSaveDialogRun";

// Error codes, in the numbering of the platform's common-dialog errors.
inline constexpr uint32_t kyrSaveDialogBadRequest = 0x0001;  // the request's size is wrong
inline constexpr uint32_t kyrSaveDialogNoDisplay = 0x0002;   // GTK could not open a display
inline constexpr uint32_t kyrSaveDialogNoPlugin = 0xFFFF;    // the plug-in could not be loaded
