// THtmlProducer: tags found and replaced in good and bad templates, handlers that raise
// or change the producer, templates read from files and streams, results written out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "Expect.h"
#include "KYR_htmlsupport_producer.h"
#include "Latin1.h"
#include "TempDir.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_runtime;
using namespace KYR_htmlsupport;
using KYR_runtime::detail::sys::TFaultPlan;
using KYR_runtime::detail::sys::TFaultScope;
using KYR_runtime::detail::sys::TSysOp;
using kyr_test::Latin1;
using kyr_test::TempDir;

namespace {

std::string Utf8(const String& S) {
  return StringToUtf8(S);
}

// Replaces every tag by "[name|params]".
void Echo(TObject*, const String& TagName, const String& Params, String& Replacement) {
  Replacement = u"[" + TagName + u"|" + Params + u"]";
}

String ConvertWith(const String& Template, TOnHTMLTagEvent Handler) {
  THtmlProducer P;
  P.SetTemplate(Template);
  P.SetOnHTMLTag(std::move(Handler));
  return P.Convert();
}

}  // namespace

TEST(HtmlProducer, ReplacesTagsByWhatTheHandlerSupplies) {
  String SeenParams = u"unset";
  THtmlProducer P;
  P.SetTemplate(u"a<#Date>b");
  P.SetOnHTMLTag([&](TObject* Sender, const String& Name, const String& Params, String& R) {
    EXPECT_EQ(Sender, &P);
    SeenParams = Params;
    if (Name == u"date") R = u"2024";
  });
  EXPECT_EQ(P.Convert(), u"a2024b");
  EXPECT_EQ(P.ConvertedHTML(), u"a2024b");
  EXPECT_EQ(SeenParams, u"");
  EXPECT_EQ(P.Template(), u"a<#Date>b");
}

TEST(HtmlProducer, TagSyntaxOnGoodAndBadTemplates) {
  const struct {
    String Template, Echoed;
  } Cases[] = {
      {u"<#link  href=x.html  >", u"[link|href=x.html]"},
      {u"1 < 2 <b> <", u"1 < 2 <b> <"},  // no "#": text, also a "<" at the end
      {u"<<#a>>", u"<[a|]>"},
      {u"x<#open", u"x[ope|]"},  // unclosed: the last character closes the tag
      {u"x<#a b", u"x[a|]"},
      {u"x<#", u"x[|]"},
      {u"<#", u"[|]"},
      {u"<#>", u"[|]"},
      {u"<#  >", u"[|]"},
      {u"<#a <#b>>", u"[a|<#b]>"},              // no nesting: the first ">" ends the tag
      {u"<#A\tB c=1 d=2>", u"[a\tb|c=1 d=2]"},  // only the blank ends the name
      {u"<#\u00C4Bc>", u"[\u00C4bc|]"},         // ASCII letters are lower-cased
      {u"<#a>\r\n<#b>", u"[a|]\r\n[b|]"},
      {Latin1(std::string("\0<#n\x01 \xff\0>\x80", 10)),
       Latin1(std::string("\0[n\x01|\xff\0]\x80", 9))},
      {u"", u""},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ConvertWith(C.Template, Echo), C.Echoed) << Utf8(C.Template);
    // Without a handler, and with one that leaves the replacement alone, nothing changes.
    EXPECT_EQ(ConvertWith(C.Template, nullptr), C.Template) << Utf8(C.Template);
    EXPECT_EQ(ConvertWith(C.Template, [](TObject*, const String&, const String&, String&) {}),
              C.Template)
        << Utf8(C.Template);
  }
}

TEST(HtmlProducer, HugeTagsAndTemplates) {
  const String Name(1'000'000, u'n');
  EXPECT_EQ(ConvertWith(u"<#" + Name + u" " + Name + u">", Echo), u"[" + Name + u"|" + Name + u"]");
  // A large template of many tags and text in between.
  String Template, Expected;
  for (int I = 0; I < 20000; ++I) {
    Template += u"text <#t p=" + IntToStr(I) + u"> ";
    Expected += u"text [t|p=" + IntToStr(I) + u"] ";
  }
  EXPECT_EQ(ConvertWith(Template, Echo), Expected);
}

// A template converted in pieces gives what Convert gives for the whole, wherever the
// pieces are cut: in a tag, between "<" and "#", before the ">" of a tag, at the end of a
// template whose tag never closes. The producer's own template and result stay.
TEST(HtmlProducer, ConvertingInPiecesGivesTheWholeResultWhereverTheyAreCut) {
  const String Templates[] = {
      u"a<#Date>b",
      u"x<#open",
      u"<#",
      u"x<#a b",
      u"1 < 2 <b> <",
      u"<<#a>>",
      u"<#a <#b>> <# c >",
      u"ab<#",
      u"<#link  href=x.html  >tail",
      u"<#a>\r\n<#b>end<",
      u"no tags at all",
      u"<<<##>>>",
      u"",
  };
  for (const String& Template : Templates) {
    const String Whole = ConvertWith(Template, Echo);
    for (size_t Size = 1; Size <= Template.size() + 1; ++Size) {
      THtmlProducer P;
      P.SetTemplate(u"kept");
      P.SetOnHTMLTag(Echo);
      size_t At = 0;
      String Result;
      P.ConvertPieces(
          [&](String& Piece) {
            if (At >= Template.size()) return false;
            Piece = Template.substr(At, Size);
            At += Size;
            return true;
          },
          [&](const String& Text) { Result += Text; });
      EXPECT_EQ(Result, Whole) << Utf8(Template) << " in pieces of " << Size;
      EXPECT_EQ(P.Template(), u"kept");
      EXPECT_EQ(P.ConvertedHTML(), u"");
    }
  }
  // A handler that raises leaves with the text before its tag written.
  THtmlProducer P;
  P.SetOnHTMLTag([](TObject* S, const String& Name, const String& Params, String& R) {
    if (Name == u"bad") throw std::runtime_error("no value");
    Echo(S, Name, Params, R);
  });
  bool Given = false;
  String Result;
  EXPECT_THROW(P.ConvertPieces(
                   [&](String& Piece) {
                     Piece = u"ab<#ok>cd<#bad>ef";
                     return !std::exchange(Given, true);
                   },
                   [&](const String& Text) { Result += Text; }),
               std::runtime_error);
  EXPECT_EQ(Result, u"ab[ok|]cd");
}

TEST(HtmlProducer, AHandlerThatRaisesLeavesThePartConvertedSoFar) {
  THtmlProducer P;
  P.SetTemplate(u"ab<#ok>cd<#bad>ef");
  P.SetOnHTMLTag([](TObject* S, const String& Name, const String& Params, String& R) {
    if (Name == u"bad") throw std::runtime_error("no value");
    Echo(S, Name, Params, R);
  });
  EXPECT_THROW((void)P.Convert(), std::runtime_error);
  EXPECT_EQ(P.ConvertedHTML(), u"ab[ok|]cd");
}

TEST(HtmlProducer, AHandlerMayChangeTheProducerWhileItConverts) {
  THtmlProducer P;
  P.SetTemplate(u"<#a>-<#b>-<#c>");
  int Calls = 0;
  P.SetOnHTMLTag([&](TObject*, const String& Name, const String&, String& R) {
    ++Calls;
    R = Name;
    if (Name == u"a") {
      P.SetTemplate(u"new");
      P.SetOnHTMLTag(nullptr);  // destroys this handler's stored copy
      R += P.Convert();         // converts the new template
    }
  });
  EXPECT_EQ(P.Convert(), u"anew-b-c");
  EXPECT_EQ(Calls, 3);
  EXPECT_EQ(P.ConvertedHTML(), u"anew-b-c");
  EXPECT_EQ(P.Convert(), u"new");
}

TEST(HtmlProducer, ReadsTemplatesFromFilesAndStreams) {
  TempDir D;
  THtmlProducer P;
  D.Write("t.html", "one\ntwo\r\nthree\rfour\x80");
  P.ReadTemplateFromFile(D.FileS("t.html"));
  EXPECT_EQ(P.Template(), u"one\r\ntwo\r\nthree\r\nfour\u20AC\r\n");
  D.Write("empty.html", "");
  P.ReadTemplateFromFile(D.FileS("empty.html"));
  EXPECT_EQ(P.Template(), u"");

  P.SetTemplate(u"kept");
  EXPECT_THROW(P.ReadTemplateFromFile(D.FileS("missing.html")), EInOutError);
  EXPECT_THROW(P.ReadTemplateFromFile(D.FileS("")), EInOutError);
  EXPECT_EQ(P.Template(), u"kept");

  // From position 0 whatever the stream's position; each byte decoded as Windows-1252.
  auto S = TStringStream::FromBytes(std::string("a<#x>\x80\0b\x81\x9F", 10));
  S->SetPosition(5);
  P.ReadTemplateFromStream(*S);
  EXPECT_EQ(P.Template(), String(u"a<#x>\u20AC") + u'\0' + u"b\u0081\u0178");
  EXPECT_EQ(S->Position(), 10);
}

// Every byte value goes through a template stream and comes back from the converted
// stream unchanged, and the file path reads the same template as the stream path.
TEST(HtmlProducer, StreamTemplatesKeepEveryByte) {
  std::string All;
  for (int B = 0; B < 256; ++B) All += static_cast<char>(B);
  All += "<#tag x>";  // a tag without a handler is copied too
  THtmlProducer P;
  auto In = TStringStream::FromBytes(All);
  P.ReadTemplateFromStream(*In);
  EXPECT_EQ(P.Template().size(), All.size());
  (void)P.Convert();
  EXPECT_EQ(P.ConvertedHTMLAsStream().Bytes(), All);

  // The file path splits lines at CR and LF and ends each with CR LF: compare with a
  // text of every other byte, ended by CR LF.
  std::string Text;
  for (int B = 0; B < 256; ++B)
    if (B != '\r' && B != '\n') Text += static_cast<char>(B);
  Text += "\r\n";
  TempDir D;
  D.Write("t.html", Text);
  THtmlProducer FromFile, FromStream;
  FromFile.ReadTemplateFromFile(D.FileS("t.html"));
  auto TextIn = TStringStream::FromBytes(Text);
  FromStream.ReadTemplateFromStream(*TextIn);
  EXPECT_EQ(FromStream.Template(), FromFile.Template());
  EXPECT_EQ(FromFile.Template()[0x80 - 2], u'\u20AC');  // CR and LF are left out
  (void)FromFile.Convert();
  EXPECT_EQ(FromFile.ConvertedHTMLAsStream().Bytes(), Text);
}

TEST(HtmlProducer, FileOperationsKeepAnErrorTheCallerLeftPending) {
  TempDir D;
  D.Write("t.html", "x");
  THtmlProducer P;
  {
    IOCheckingOff Off;
    TextFile F;
    AssignFile(F, D.FileS("missing"));
    Reset(F);
  }
  P.ReadTemplateFromFile(D.FileS("t.html"));
  EXPECT_EQ(P.Template(), u"x\r\n");
  (void)P.Convert();
  P.WriteConvertedHTMLToFile(D.FileS("out.html"));
  EXPECT_EQ(D.Read("out.html"), "x\r\n");
  EXPECT_TRUE(IOChecking());
  EXPECT_EQ(IOResult(), ioFileNotFound);
}

TEST(HtmlProducer, WritesTheResultAsItStands) {
  TempDir D;
  THtmlProducer P;
  P.SetTemplate(u"<p>\u00E4\u20AC\u4E2D<#x></p>");
  (void)P.Convert();
  D.Write("out.html", "an older and longer file");
  P.WriteConvertedHTMLToFile(D.FileS("out.html"));
  EXPECT_EQ(D.Read("out.html"), "<p>\xE4\x80?<#x></p>");  // no line break added

  TStringStream& S = P.ConvertedHTMLAsStream();
  EXPECT_EQ(S.Position(), 0);
  EXPECT_EQ(S.Bytes(), "<p>\xE4\x80?<#x></p>");
  S.SetPosition(4);
  TStringStream& Again = P.ConvertedHTMLAsStream();
  EXPECT_EQ(Again.Position(), 0);

  EXPECT_THROW(P.WriteConvertedHTMLToFile(D.FileS("no/such/dir.html")), EInOutError);
}

TEST(HtmlProducer, AFailedWriteLeavesTheOldFile) {
  TempDir D;
  THtmlProducer P;
  P.SetTemplate(String(100000, u'x'));
  (void)P.Convert();
  D.Write("out.html", "old");
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Write, ENOSPC, TFaultPlan::Every, 1);
  {
    TFaultScope Scope(Plan);
    EXPECT_TRUE(kyr_test::ThrowsContaining<EInOutError>(
        [&] { P.WriteConvertedHTMLToFile(D.FileS("out.html")); }, kyr_test::SystemReason(ENOSPC)));
  }
  EXPECT_GT(Plan.Injected(TSysOp::Write), 0);
  EXPECT_EQ(D.Read("out.html"), "old");
  EXPECT_EQ(IOResult(), 0);
}

TEST(HtmlProducer, DirectoriesAndDevicesAsTemplateOrOutput) {
  TempDir D;
  THtmlProducer P;
  P.SetTemplate(u"kept");
  (void)P.Convert();
  EXPECT_THROW(P.ReadTemplateFromFile(Utf8ToString(D.Path())), EInOutError);
  EXPECT_EQ(P.Template(), u"kept");
  EXPECT_THROW(P.WriteConvertedHTMLToFile(Utf8ToString(D.Path())), EInOutError);
  // A full device is written in place and reports the failure; it stays a device.
  EXPECT_TRUE(kyr_test::ThrowsContaining<EInOutError>(
      [&] { P.WriteConvertedHTMLToFile(u"/dev/full"); }, kyr_test::SystemReason(ENOSPC)));
  struct stat St {};
  ASSERT_EQ(::stat("/dev/full", &St), 0);
  EXPECT_TRUE(S_ISCHR(St.st_mode));
  P.ReadTemplateFromFile(u"/dev/null");
  EXPECT_EQ(P.Template(), u"");
}

TEST(HtmlProducer, SeparateProducersInTwoThreads) {
  const auto Run = [](char16_t Tag, String& Out) {
    for (int I = 0; I < 200; ++I) {
      THtmlProducer P;
      P.SetTemplate(String(u"a<#") + Tag + u" p>b");
      P.SetOnHTMLTag(Echo);
      Out = P.Convert();
    }
  };
  String A, B;
  std::thread T1(Run, u'x', std::ref(A));
  std::thread T2(Run, u'y', std::ref(B));
  T1.join();
  T2.join();
  EXPECT_EQ(A, u"a[x|p]b");
  EXPECT_EQ(B, u"a[y|p]b");
}

TEST(HtmlProducer, OwnedByItsOwner) {
  TComponent Owner;
  auto* P = new THtmlProducer(&Owner);
  P->SetTemplate(u"abc");
  (void)P->Convert();
  (void)P->ConvertedHTMLAsStream();
  EXPECT_EQ(Owner.ComponentCount(), 1);
  // The owner frees the producer and its stream (the leak checker would tell).
}
