// TUnivSaveDialog: the selection loop through a scripted standard dialog and through
// OnFileSelect, with forbidden directories, overwrite replies and errors; the parameter
// extraction; the type-change handler. Files that "exist" are real files in a temporary
// directory.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Expect.h"
#include "KYR_filesys.h"
#include "KYR_univconst.h"
#include "TempDir.h"
#include "runtime/sys/plugin.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_filesys;
using kyr_test::TempDir;
using kyr_test::ThrowsWithMessage;

// What the user does in one showing of the standard dialog.
struct TPass {
  // Execute returns this as the user's answer only when Error is zero; in the OnFileSelect runs it
  // becomes mrOk or mrCancel instead.
  bool Confirm = true;
  String Name;        // the name the dialog hands back (also when cancelled)
  int32_t Index = 0;  // the type picked; 0 keeps the one given
  // A nonzero Error makes Execute fail before Name and Index are applied, so the dialog keeps the
  // file name and type it was opened with, and ErrorCode then reports the value.
  uint32_t Error = 0;
};

// What one showing of the dialog was given.
struct TShowing {
  // Filled by AddFileType in call order; type numbers are 1-based, so picking type 50 reads the
  // mask stored at Types[49].
  std::vector<std::pair<String, String>> Types;
  String Title;
  String Folder;
  String FileName;
  // The type index the dialog held when Execute began, before any pick or reported type changed
  // it.
  int32_t Index = 0;
};

// The user's side of a run: the passes in turn, and what the dialog was shown with.
struct TScript {
  // Consumed front to back through Next, across every dialog the factory makes for one script.
  std::vector<TPass> Passes;
  // Advanced before WhileShown runs, so inside that callback Next already counts the current
  // showing.
  size_t Next = 0;
  // Grows once per Execute of the scripted dialog, and in the OnFileSelect runs once per handler
  // call, so it counts showings in both modes.
  std::vector<TShowing> Shown;
  // Runs while the dialog is shown, after the pass is taken but before it is applied, which lets a
  // test pick a type, fill the name box or re-enter Execute.
  std::function<void(TFileSaveDialog& Dialog)> WhileShown;
};

class TScriptedDialog : public TFileSaveDialog {
 public:
  explicit TScriptedDialog(TScript& Script) : FScript(Script) {}
  // Types accumulate in the current showing record, so FileTypeCount and FileTypeMask see what the
  // component has added so far.
  void AddFileType(const String& DisplayName, const String& FileMask) override {
    FShowing.Types.emplace_back(DisplayName, FileMask);
  }
  int32_t FileTypeCount() const override { return static_cast<int32_t>(FShowing.Types.size()); }
  // at() throws std::out_of_range for an index outside the list, so a caller has to turn the
  // 1-based type number into a 0-based index itself.
  String FileTypeMask(int32_t Index) const override { return FShowing.Types.at(Index).second; }
  void SetTitle(const String& Title) override { FShowing.Title = Title; }
  void SetDefaultFolder(const String& Folder) override { FShowing.Folder = Folder; }
  int32_t FileTypeIndex() const override { return FIndex; }
  void SetFileTypeIndex(int32_t Index) override { FIndex = Index; }
  String FileName() const override { return FFileName; }
  void SetFileName(const String& FileName) override { FFileName = FileName; }
  void SetOnTypeChange(TNotifyEvent Handler) override { FOnTypeChange = std::move(Handler); }
  String NameBoxText() const override { return FNameBox; }
  void SetNameBoxText(const String& Text) override { FNameBox = Text; }
  uint32_t ErrorCode() const override { return FError; }

  // The showing is recorded first, so Shown also holds what an unscripted extra showing was opened
  // with.
  bool Execute() override {
    FShowing.FileName = FFileName;
    FShowing.Index = FIndex;
    FScript.Shown.push_back(FShowing);
    // Showing more often than scripted marks the test failed and answers like a cancel, so the
    // loop under test cannot spin on.
    if (FScript.Next >= FScript.Passes.size()) {
      ADD_FAILURE() << "the dialog was shown more often than scripted";
      return false;
    }
    const TPass Pass = FScript.Passes[FScript.Next++];
    if (FScript.WhileShown) FScript.WhileShown(*this);
    // The error path leaves FFileName and FIndex untouched, which is what the tests check when
    // they expect the file name and filter index to stay as given.
    if (Pass.Error != 0) {
      FError = Pass.Error;
      return false;
    }
    // The name is applied even when the pass cancels, matching TPass::Name.
    FFileName = Pass.Name;
    // Index 0 keeps FIndex, which PickType inside WhileShown may already have changed.
    if (Pass.Index != 0) FIndex = Pass.Index;
    return Pass.Confirm;
  }

  // Plays the user picking type Index while the dialog is shown.
  void PickType(int32_t Index) {
    // The index is set before the handler runs, so the handler reads the newly picked type through
    // FileTypeIndex.
    FIndex = Index;
    if (FOnTypeChange) FOnTypeChange(this);
  }

 private:
  // Held by reference, so the TScript has to outlive every dialog made from it; each test keeps it
  // in the same scope as the component.
  TScript& FScript;
  TShowing FShowing;
  int32_t FIndex = 0;
  String FFileName;
  String FNameBox;
  TNotifyEvent FOnTypeChange;
  uint32_t FError = 0;
};

// The factory ignores its owner argument and captures Script by reference, so every standard
// dialog the component creates draws on the same passes; a later Execute continues with passes
// pushed afterwards.
void UseScript(TUnivSaveDialog& Dialog, TScript& Script) {
  Dialog.SetStandardDialogFactory(
      [&Script](TComponent*) { return std::make_unique<TScriptedDialog>(Script); });
}

// Hands out Replies in turn; a call beyond them fails the test.
template <class Reply>
std::function<Reply()> InTurn(std::vector<Reply> Replies) {
  // The counter is shared, so copies of the returned function, which std::function makes freely,
  // still hand out each reply once.
  auto Next = std::make_shared<size_t>(0);
  return [Replies = std::move(Replies), Next]() {
    // Throwing rather than ADD_FAILURE stops the run at once; since handler exceptions pass
    // through Execute, the test fails with this exception.
    if (*Next >= Replies.size()) throw std::logic_error("handler called more often than expected");
    return Replies[(*Next)++];
  };
}

// Type 1 is the text type, and ext=txt is what the runs expect forced onto a confirmed name, e.g.
// report.dat becomes report.txt.
const String kParams = u"filter=\"Text files|*.txt|Data files|*.dat\" ext=txt caption=Save";

// One run of Execute. Names are relative to a temporary directory that holds the files
// exists.txt and Locked/exists.txt; "" stays empty.
struct TRun {
  const char* What;
  bool Std;                                    // standard dialog, else OnFileSelect (same passes)
  std::vector<TPass> Passes;                   // names relative to the directory
  // Matched as a case-free text prefix, so "Locked" also catches LOCKED/a.txt and locked/a.
  const char* Forbidden;                       // relative; "" none
  // Each reply is consumed once; with mrOk the forbidden-dir check asks again instead of treating
  // it as yes.
  std::vector<TModalResult> DirReplies;        // OnForbiddenDir in turn; empty: unassigned
  std::vector<TModalResult> OverwriteReplies;  // OnOverwrite in turn; empty: unassigned
  bool FileCheck;  // OnFileSelect runs: an OnFileCheck that asks the file system
  bool Result;
  const char* FileName;  // relative; "" empty
  // Number of standard-dialog showings or OnFileSelect calls; a reply of no costs one more.
  size_t Shown;
};

// The runs, laid out by hand: what happens, then the outcome.
// clang-format off
const TRun kRuns[] = {
  {"ext forced onto a new name", true, {{true, u"report.dat"}}, "", {}, {}, false,
   true, "report.txt", 1},
  {"only the last extension replaced", true, {{true, u"v1.2 notes.dat"}}, "", {}, {}, false,
   true, "v1.2 notes.txt", 1},
  {"cancel keeps the name with ext", true, {{false, u"draft.dat"}}, "", {}, {}, false,
   false, "draft.txt", 1},
  {"cancel without a name gives no bare extension", true, {{false, u""}}, "", {}, {}, false,
   false, "", 1},
  {"a hidden name has no extension", true, {{true, u".bashrc"}}, "", {}, {}, false,
   true, ".bashrc.txt", 1},
  {"a hidden name in a folder has none either", true, {{true, u"sub/.bashrc"}}, "", {}, {},
   false, true, "sub/.bashrc.txt", 1},
  {"a hidden name with an extension", true, {{true, u".config.ini"}}, "", {}, {}, false,
   true, ".config.txt", 1},
  {"existing: no asks again, yes accepts", true, {{true, u"exists.dat"}, {true, u"exists.txt"}},
   "", {}, {mrNo, mrYes}, false,
   true, "exists.txt", 2},
  {"existing: no, then a new name", true, {{true, u"exists.txt"}, {true, u"other.txt"}},
   "", {}, {mrNo}, false,
   true, "other.txt", 2},
  {"existing: cancel", true, {{true, u"exists.txt"}}, "", {}, {mrCancel}, false,
   false, "exists.txt", 1},
  {"forbidden without a handler is accepted", true, {{true, u"LOCKED/a.txt"}},
   "Locked", {}, {}, false,
   true, "LOCKED/a.txt", 1},
  {"forbidden: no asks again", true, {{true, u"Locked/a.txt"}, {true, u"free/a.txt"}},
   "Locked", {mrNo}, {}, false,
   true, "free/a.txt", 2},
  {"forbidden: OK is no yes, asks again", true, {{true, u"Locked/a.txt"}, {true, u"b.txt"}},
   "Locked", {mrOk}, {}, false,
   true, "b.txt", 2},
  {"forbidden: cancel", true, {{true, u"Locked/a.txt"}},
   "Locked", {mrCancel}, {}, false,
   false, "Locked/a.txt", 1},
  {"forbidden: yes goes on to the overwrite check", true, {{true, u"Locked/exists.txt"}},
   "Locked", {mrYes}, {mrCancel}, false,
   false, "Locked/exists.txt", 1},
  {"select: OK without OnFileCheck takes the file as new", false, {{true, u"exists.txt"}},
   "", {}, {}, false,
   true, "exists.txt", 1},
  {"select: cancel", false, {{false, u"x.dat"}}, "", {}, {}, false,
   false, "x.dat", 1},
  {"select: OnFileCheck finds it, no asks again", false,
   {{true, u"exists.txt"}, {true, u"new.dat"}}, "", {}, {mrNo}, true,
   true, "new.dat", 2},
  {"select: forbidden, no asks again", false, {{true, u"locked/a"}, {true, u"a"}},
   "Locked", {mrNo}, {}, false,
   true, "a", 2},
};
// clang-format on

class SaveDialogRuns : public ::testing::TestWithParam<TRun> {};

// Handlers are wired only when the run lists replies, so an empty reply list exercises the
// unassigned-handler path of Execute.
TEST_P(SaveDialogRuns, EveryReply) {
  const TRun& R = GetParam();
  TempDir Dir;
  // ASSERT rather than EXPECT, because the writes below need the Locked directory to exist.
  ASSERT_TRUE(CreateDir(Dir.FileS("Locked")));
  Dir.Write("exists.txt", "old");
  Dir.Write("Locked/exists.txt", "old");
  // Turns table names into absolute paths under the temporary directory; an empty name stays
  // empty, so "no forbidden dir" and "no file name" keep their meaning.
  auto In = [&Dir](const String& Relative) {
    return Relative.empty() ? String() : Dir.FileS(StringToUtf8(Relative));
  };

  TUnivSaveDialog D;
  D.SetParameters(kParams);
  TScript Script;
  // P is a copy, so the shared kRuns table keeps its relative names across parameter instances.
  for (TPass P : R.Passes) {
    P.Name = In(P.Name);
    Script.Passes.push_back(P);
  }
  UseScript(D, Script);
  D.SetUseStandardDialog(R.Std);
  if (!R.Std) {
    // Plays the same passes as the standard dialog; at() throws if the component calls the handler
    // more often than scripted.
    D.SetOnFileSelect([&Script](TObject*, const String&, TModalResult& Action, String& Name) {
      const TPass& P = Script.Passes.at(Script.Next++);
      Action = P.Confirm ? mrOk : mrCancel;
      Name = P.Name;
      Script.Shown.emplace_back();
    });
  }
  // Exists comes from the real file system; without this handler an OnFileSelect run takes even
  // exists.txt as a new file.
  if (R.FileCheck)
    D.SetOnFileCheck([](TObject*, const String& Name, bool& Exists) { Exists = FileExists(Name); });
  // Tests for a non-empty C string before converting it.
  if (*R.Forbidden) D.SetForbiddenDir(In(Utf8ToString(R.Forbidden)));
  if (!R.DirReplies.empty())
    D.SetOnForbiddenDir([Next = InTurn(R.DirReplies)](TObject*, const String&,
                                                      TModalResult& Reply) { Reply = Next(); });
  if (!R.OverwriteReplies.empty())
    D.SetOnOverwrite([Next = InTurn(R.OverwriteReplies)](TObject*, const String&,
                                                         TModalResult& Reply) { Reply = Next(); });

  EXPECT_EQ(D.Execute(), R.Result);
  EXPECT_EQ(StringToUtf8(D.FileName()), StringToUtf8(In(Utf8ToString(R.FileName))));
  EXPECT_EQ(Script.Shown.size(), R.Shown);
}

// Test names keep only the alphanumerics of What, e.g. "forbidden: cancel" becomes
// forbiddencancel; two descriptions differing only in spaces or punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Replies, SaveDialogRuns, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<TRun>& Info) {
                           std::string Name;
                           for (const char* C = Info.param.What; *C; ++C)
                             if (std::isalnum(static_cast<unsigned char>(*C))) Name += *C;
                           return Name;
                         });

TEST(SaveDialog, StandardDialogIsSetUpFromParametersAndLastChoice) {
  TUnivSaveDialog D;
  // The trailing "odd" has no mask after it and the assertion below expects it to add no type.
  D.SetParameters(
      u"caption=\"Save the report\" filter=\"Text files|*.txt|All files|*.*|odd\" "
      u"initialdir=/srv/out ext=txt");
  D.SetFileName(u"/srv/out/old.txt");
  D.SetFilterIndex(2);
  TScript Script;
  // The dialog reports type 1 on closing, and new.dat leaves as new.txt because ext=txt is forced.
  Script.Passes = {{true, u"/srv/out/new.dat", 1}};
  UseScript(D, Script);
  EXPECT_TRUE(D.Execute());
  ASSERT_EQ(Script.Shown.size(), 1u);
  const TShowing& S = Script.Shown[0];
  const std::vector<std::pair<String, String>> Types = {{u"Text files", u"*.txt"},
                                                        {u"All files", u"*.*"}};
  EXPECT_EQ(S.Types, Types);  // the odd last part adds no type
  EXPECT_EQ(S.Title, u"Save the report");
  EXPECT_EQ(S.Folder, u"/srv/out");
  EXPECT_EQ(S.FileName, u"/srv/out/old.txt");
  EXPECT_EQ(S.Index, 2);
  EXPECT_EQ(D.FileName(), u"/srv/out/new.txt");
  EXPECT_EQ(D.FilterIndex(), 1);

  // The next Execute opens with that choice; no filter gives no types.
  D.SetParameters(u"");
  // Index 0 keeps the type the dialog opens with, so this showing reveals what the component
  // carried over from the previous Execute.
  Script.Passes.push_back({false, u"/srv/out/new.txt", 0});
  EXPECT_FALSE(D.Execute());
  EXPECT_TRUE(Script.Shown[1].Types.empty());
  EXPECT_EQ(Script.Shown[1].FileName, u"/srv/out/new.txt");
  EXPECT_EQ(Script.Shown[1].Index, 1);
}

TEST(SaveDialog, FilterIndexIsTheTypePickedAlsoWhenCancelled) {
  const struct {
    const char* What;
    int32_t Given;
    int32_t Picked;  // with the type box while shown; 0: none
    TPass Pass;      // Index: the type the dialog reports when it closes; 0: unchanged
    bool Result;
    int32_t FilterIndex;
  } Cases[] = {
      {"cancel after picking a type", 1, 2, {false, u"/tmp/a.txt"}, false, 2},
      {"cancel with another type reported", 1, 0, {false, u"/tmp/a.txt", 2}, false, 2},
      {"cancel without picking", 2, 0, {false, u"/tmp/a.txt"}, false, 2},
      {"confirm after picking a type", 2, 1, {true, u"/nonexistent/dir/a.dat"}, true, 1},
      {"a failed dialog changes nothing", 1, 2, {false, u"/tmp/a.txt", 2, 0x3002}, false, 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TUnivSaveDialog D;
    D.SetParameters(kParams);
    D.SetFilterIndex(C.Given);
    TScript Script;
    Script.Passes = {C.Pass};
    if (C.Picked != 0)
      Script.WhileShown = [&](TFileSaveDialog& Dialog) {
        // UseScript's factory makes only TScriptedDialog, so the downcast reaches PickType.
        static_cast<TScriptedDialog&>(Dialog).PickType(C.Picked);
      };
    UseScript(D, Script);
    // A failing dialog throws EKYRFileSysError rather than returning false, so the two outcomes
    // need different checks.
    if (C.Pass.Error != 0)
      EXPECT_THROW((void)D.Execute(), EKYRFileSysError);
    else
      EXPECT_EQ(D.Execute(), C.Result);
    EXPECT_EQ(D.FilterIndex(), C.FilterIndex);
  }
}

TEST(SaveDialog, HugeFilterGivesFiftyTypesWithTheirOwnMasks) {
  String Filter;
  // Builds T0|*.t0|T1|*.t1|… with a separator only between entries, 60 pairs in all, of which the
  // component is expected to add only the first 50.
  for (int I = 0; I < 60; ++I) Filter += (I ? u"|T" : u"T") + IntToStr(I) + u"|*.t" + IntToStr(I);
  TUnivSaveDialog D;
  D.SetParameters(u"filter=\"" + Filter + u"\"");
  D.SetFileName(u"/home/u/a.t0");
  D.SetFilterIndex(77);  // out of range: handed on, and no type change fires for it
  TScript Script;
  Script.Passes = {{false, u"/home/u/a.t0"}};
  String After;
  // The name box was never filled, so the handler falls back to the dialog's FileName a.t0, drops
  // the folder, and picking type 50 swaps in the mask *.t49, giving a.t49.
  Script.WhileShown = [&](TFileSaveDialog& Dialog) {
    static_cast<TScriptedDialog&>(Dialog).PickType(50);
    After = Dialog.NameBoxText();
  };
  UseScript(D, Script);
  EXPECT_FALSE(D.Execute());
  const std::vector<std::pair<String, String>>& Types = Script.Shown.at(0).Types;
  ASSERT_EQ(Types.size(), 50u);
  EXPECT_EQ(Types.back(), std::make_pair(String(u"T49"), String(u"*.t49")));
  EXPECT_EQ(Script.Shown[0].Index, 77);
  EXPECT_EQ(After, u"a.t49");
}

TEST(SaveDialog, FileSelectGetsParametersAndProposal) {
  TUnivSaveDialog D;
  D.SetUseStandardDialog(false);
  D.SetParameters(u"mode=export");
  D.SetFileName(u"/tmp/proposal.csv");
  TObject* SeenSender = nullptr;
  String SeenParams, SeenName;
  // OnFileSelect gets the raw Parameters text and the current FileName as the proposal, and its
  // Name out-value becomes FileName when Action is mrOk.
  D.SetOnFileSelect([&](TObject* Sender, const String& Params, TModalResult& Action, String& Name) {
    SeenSender = Sender;
    SeenParams = Params;
    SeenName = Name;
    EXPECT_EQ(Action, mrCancel);  // the action starts as cancel
    Action = mrOk;
    Name = u"/tmp/chosen.csv";
  });
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(SeenSender, &D);
  EXPECT_EQ(SeenParams, u"mode=export");
  EXPECT_EQ(SeenName, u"/tmp/proposal.csv");
  EXPECT_EQ(D.FileName(), u"/tmp/chosen.csv");
}

// One component goes through all steps, so each step starts from the file name and filter index
// the previous one left.
TEST(SaveDialog, ErrorMessagesAndStateAfterThem) {
  TempDir Dir;
  Dir.Write("exists.txt", "old");
  const String Existing = Dir.FileS("exists.txt");
  TUnivSaveDialog D;
  D.SetName(u"Dlg");
  D.SetParameters(kParams);
  D.SetFileName(u"/before.txt");
  TScript Script;
  UseScript(D, Script);

  // Name and Index here are never applied because Error is set; FileName and FilterIndex must stay
  // as before.
  Script.Passes = {{false, u"/ignored.txt", 2, 0x3002}};
  EXPECT_TRUE(ThrowsWithMessage<EKYRFileSysError>(
      [&] { (void)D.Execute(); },
      u"Component \"Dlg\": Error in standard dialog (errnum = $3002)."));
  EXPECT_EQ(D.FileName(), u"/before.txt");
  EXPECT_EQ(D.FilterIndex(), 1);

  // Next is already 1, so this pushed pass is the one the next Execute uses; the file exists and
  // no overwrite handler is set.
  Script.Passes.push_back({true, Existing, 2});
  EXPECT_TRUE(ThrowsWithMessage<EKYRFileSysError>(
      [&] { (void)D.Execute(); }, u"Component \"Dlg\": Overwrite dialog is not assigned"));
  // The chosen name and type are stored before the missing overwrite handler raises the error.
  EXPECT_EQ(D.FileName(), Existing);
  EXPECT_EQ(D.FilterIndex(), 2);

  Script.Passes.push_back({true, Existing});
  // mrOk is not an accepted overwrite reply here, unlike in the forbidden-dir check, where it
  // means ask again.
  D.SetOnOverwrite([](TObject*, const String&, TModalResult& Reply) {
    EXPECT_EQ(Reply, mrNo);  // the reply starts as no
    Reply = mrOk;
  });
  EXPECT_TRUE(ThrowsWithMessage<EKYRFileSysError>(
      [&] { (void)D.Execute(); },
      u"Component \"Dlg\": Invalid reply argument from overwrite dialog"));

  // No OnFileSelect handler is assigned yet, so switching modes triggers the not-assigned error.
  D.SetUseStandardDialog(false);
  EXPECT_TRUE(ThrowsWithMessage<EKYRFileSysError>(
      [&] { (void)D.Execute(); }, u"Component \"Dlg\": File select dialog is not assigned"));

  // Exceptions of the handlers pass through.
  D.SetOnFileSelect([](TObject*, const String&, TModalResult&, String&) {
    throw std::runtime_error("from the handler");
  });
  EXPECT_THROW((void)D.Execute(), std::runtime_error);
  D.SetUseStandardDialog(true);
  // With Handler 0 the temporary directory itself is forbidden, so the forbidden-dir handler
  // throws first; with Handler 1 none is set and the overwrite handler throws. In both cases
  // FileName already holds the chosen file.
  for (int Handler = 0; Handler < 2; ++Handler) {
    TUnivSaveDialog E;
    TScript Script;
    Script.Passes = {{true, Existing}};
    UseScript(E, Script);
    E.SetForbiddenDir(Handler == 0 ? Dir.FileS("") : String());
    E.SetOnForbiddenDir(
        [](TObject*, const String&, TModalResult&) { throw std::logic_error("d"); });
    E.SetOnOverwrite([](TObject*, const String&, TModalResult&) { throw std::logic_error("o"); });
    EXPECT_THROW((void)E.Execute(), std::logic_error);
    EXPECT_EQ(E.FileName(), Existing);
  }
}

TEST(SaveDialog, ExecuteWhileTheStandardDialogIsShownIsRefused) {
  // Code the application runs while the dialog is shown (a timer, another window) calls
  // Execute again: that must not release the dialog being shown.
  TUnivSaveDialog D;
  D.SetName(u"Dlg");
  TScript Script;
  Script.Passes = {{true, u"/nonexistent/dir/a.txt"}, {true, u"/nonexistent/dir/b.txt"}};
  bool Refused = false;
  Script.WhileShown = [&](TFileSaveDialog&) {
    // Next is 1 only during the first showing, so exactly one re-entrant call is attempted and the
    // second pass stays for the later Execute.
    if (Script.Next == 1)
      Refused = ThrowsWithMessage<EKYRFileSysError>(
          [&] { (void)D.Execute(); }, u"Component \"Dlg\": The dialog is already shown");
  };
  UseScript(D, Script);
  EXPECT_TRUE(D.Execute());
  EXPECT_TRUE(Refused);
  // The refused inner call leaves the outer showing's result intact.
  EXPECT_EQ(D.FileName(), u"/nonexistent/dir/a.txt");
  // Afterwards it shows again.
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), u"/nonexistent/dir/b.txt");
}

TEST(SaveDialog, MissingPlugInIsAStandardDialogError) {
  TempDir Empty;
  // With an empty plug-in directory and no factory set, the default standard dialog cannot be
  // created, and this is expected to surface as a standard-dialog error.
  KYR_runtime::detail::sys::SetPluginDir(Empty.Path());
  TUnivSaveDialog D;
  D.SetName(u"Dlg");
  EXPECT_TRUE(ThrowsWithMessage<EKYRFileSysError>(
      [&] { (void)D.Execute(); },
      u"Component \"Dlg\": Error in standard dialog (errnum = $FFFF)."));
  // Runs whether or not the expectation above held, because ThrowsWithMessage returns a bool
  // instead of asserting.
  KYR_runtime::detail::sys::SetPluginDir("");
}

TEST(SaveDialog, ExtractParamAsIntAndString) {
  TUnivSaveDialog D;
  D.SetName(u"Dlg");
  // Expected readings: quoted " 42 " gives 42, -12abc gives -12, +5 gives 5, x7 gives 0, and
  // 4294967297 (2^32 + 1) wraps to 1 in 32 bits; an empty quoted value counts as not specified.
  D.SetParameters(
      u"count=\" 42 \" Neg=-12abc plus=+5 x=x7 wrap=4294967297 empty=\"\" text=\"a b\" "
      u"bad\"=1 after=3");
  const struct {
    const char16_t* Name;
    int32_t Value;
  } Ints[] = {{u"count", 42}, {u"NEG", -12}, {u"plus", 5}, {u"x", 0}, {u"wrap", 1}};
  // Names are looked up case-free, as NEG finds Neg; streaming C.Value labels a failure with the
  // expected number.
  for (const auto& C : Ints) EXPECT_EQ(D.ExtractParamAsInt(C.Name), C.Value) << C.Value;
  for (const char16_t* Missing : {u"count2", u"empty", u"after"})
    EXPECT_TRUE(ThrowsWithMessage<EKYRFileSysError>(
        [&] { (void)D.ExtractParamAsInt(Missing); },
        u"Component \"Dlg\": " + String(Missing) + u" is not specified in property Parameters"));
  EXPECT_EQ(D.ExtractParamAsString(u"Text"), u"a b");
  // A malformed attribute hides the ones after it.
  EXPECT_EQ(D.ExtractParamAsString(u"after"), u"");
}

TEST(SaveDialog, ExtractParamAsDouble) {
  TUnivSaveDialog D;
  // Expected readings: a comma works as the decimal point (2,5 gives 2.5), overflow clamps to
  // ±uc_MaxDouble, 1,000.5 reads as 0, leading spaces are skipped but a tab gives 0, and trailing
  // junk after -2.5e-3 is dropped.
  D.SetParameters(
      u"comma=2,5 huge=1e5000 tiny=-1E5000 thousands=1,000.5 word=abc lead=\"  .5\" "
      u"trail=7. tab=\"\t3\" sci=-2.5e-3x");
  const double Max = static_cast<double>(KYR_univconst::uc_MaxDouble);
  const struct {
    const char16_t* Name;
    double Value;
  } Cases[] = {{u"comma", 2.5}, {u"huge", Max}, {u"tiny", -Max}, {u"thousands", 0}, {u"word", 0},
               {u"lead", 0.5},  {u"trail", 7},  {u"tab", 0},     {u"sci", -2.5e-3}};
  for (const auto& C : Cases)
    EXPECT_EQ(D.ExtractParamAsDouble(C.Name), C.Value) << StringToUtf8(C.Name);
  // No name was set on this component, so the message quotes an empty name.
  EXPECT_TRUE(ThrowsWithMessage<EKYRFileSysError>([&] { (void)D.ExtractParamAsDouble(u"value"); },
                                                  u"Component \"\": value is not specified in "
                                                  u"property Parameters"));
}

// Reaches the protected helpers.
class TOpenSaveDialog : public TUnivSaveDialog {
 public:
  using TUnivSaveDialog::IsForbiddenDir;
};

// The comparison is plain text, so C:\Data also matches C:\Database\, and case folding reaches
// beyond ASCII (Ä against ä); an empty prefix or an empty path never matches.
TEST(SaveDialog, ForbiddenDirIsACaseFreeTextPrefix) {
  const struct {
    const char16_t* Forbidden;
    const char16_t* Path;
    bool Result;
  } Cases[] = {
      {u"C:\\Windows", u"C:\\WINDOWS\\", true},
      {u"C:\\Data", u"C:\\Database\\", true},
      {u"/srv/Ä", u"/srv/ä/x/", true},
      {u"/data", u"/dat/", false},
      {u"", u"/x/", false},
      {u"/x", u"", false},
  };
  // One component serves every case, since each SetForbiddenDir replaces the previous prefix.
  TOpenSaveDialog D;
  for (const auto& C : Cases) {
    D.SetForbiddenDir(C.Forbidden);
    EXPECT_EQ(D.IsForbiddenDir(C.Path), C.Result) << StringToUtf8(C.Path);
  }
}

TEST(SaveDialog, TypeChangeGivesTheNameBoxTheTypesExtension) {
  const struct {
    const char16_t* Mask;
    const char16_t* NameBox;
    const char16_t* Result;
  } Cases[] = {
      {u"*.dat", u"report.txt", u"report.dat"},
      {u"*.dat", u"v1.2 report.txt", u"v1.2 report.dat"},
      {u"*.dat", u"", u"old.dat"},             // empty box: the dialog's FileName, folder dropped
      {u"*.dat", u".bashrc", u".bashrc.dat"},  // a hidden name has no extension
      {u"*.dat", u".config.ini", u".config.dat"},
      {u"*.htm;*.html", u"page.txt", u"page.htm"},
      {u"*.*", u"report.txt", u"report.txt"},
      {u"*", u"report.txt", u"report.txt"},
      {u"*.tx?", u"report.txt", u"report.txt"},
  };
  for (const auto& C : Cases) {
    TUnivSaveDialog D;
    // Other is type 2, so PickType(2) applies C.Mask.
    D.SetParameters(u"filter=\"Text|*.txt|Other|" + String(C.Mask) + u"\"");
    D.SetFileName(u"/home/u/old.txt");
    TScript Script;
    Script.Passes = {{false, u"/home/u/old.txt"}};
    String After;
    Script.WhileShown = [&](TFileSaveDialog& Dialog) {
      // The name box is filled before the pick, so the type-change handler rewrites this text
      // rather than the dialog's FileName.
      Dialog.SetNameBoxText(C.NameBox);
      static_cast<TScriptedDialog&>(Dialog).PickType(2);
      After = Dialog.NameBoxText();
    };
    UseScript(D, Script);
    // The pass cancels; only the name box text read right after the pick is checked.
    EXPECT_FALSE(D.Execute());
    EXPECT_EQ(StringToUtf8(After), StringToUtf8(C.Result)) << StringToUtf8(C.Mask);
  }
}

}  // namespace
