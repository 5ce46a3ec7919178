// csv_report: turns a CSV file into an HTML table sorted by one of its columns.
//
//   csv_report SALES.csv REPORT.html [COLUMN]
//
// The first record names the columns; the rows are sorted by COLUMN (a number from 1,
// default the last column), numbers first and from the largest, rows with equal values
// keeping their order. The page comes from a template whose <#name> tags are filled in,
// and replaces REPORT.html only once it is written whole.
#include <cstdlib>
#include <iostream>
#include <string>

#include "KYR_dstruct.h"
#include "KYR_htmlsupport.h"

using KYR_runtime::String;

namespace {

const char16_t* const Template =
    u"<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\"><title><#title></title></head>\n"
    u"<body><h1><#title></h1>\n<p><#count> rows, sorted by <#column>.</p>\n"
    u"<table border=\"1\">\n<tr><#header></tr>\n<#rows></table>\n</body></html>\n";

// One table row of HTML cells, each text escaped.
String HtmlRow(const KYR_dstruct::TStringArray& Table, int32_t Row) {
  String Html = u"<tr>";
  for (int32_t C = 1; C <= Table.NrOfColumns(); ++C) {
    Html += u"<td>" + KYR_htmlsupport::MakeStringHTMLCompatible(Table.Elem(C, Row).ToString()) +
            u"</td>";
  }
  return Html + u"</tr>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: csv_report SALES.csv REPORT.html [COLUMN]\n";
    return 2;
  }
  try {
    KYR_dstruct::TStringArray Table;
    KYR_dstruct::TCSVReadOptions Options;
    Options.Header = true;
    Options.Encoding = KYR_runtime::teAuto;
    const KYR_dstruct::TCSVInfo Info =
        Table.LoadFromCSVFile(KYR_runtime::NativeToString(argv[1]), Options);
    const int32_t Column = argc == 4 ? std::atoi(argv[3]) : Info.Columns;
    if (Column < 1 || Column > Info.Columns) {
      std::cerr << "csv_report: column " << Column << " is not between 1 and " << Info.Columns
                << "\n";
      return 2;
    }
    Table.StableSort(Column, 0, /*Ascending=*/false, KYR_dstruct::TSortKey::Numeric);

    const String ColumnName = Column <= static_cast<int32_t>(Info.Header.size())
                                  ? KYR_runtime::Utf8ToString(Info.Header[Column - 1])
                                  : u"column " + KYR_runtime::IntToStr(Column);
    KYR_htmlsupport::THtmlProducer Page;
    Page.SetTemplate(Template);
    Page.SetOnHTMLTag([&](KYR_runtime::TObject*, const String& Tag, const String&, String& Out) {
      if (Tag == u"title") {
        Out = KYR_htmlsupport::MakeStringHTMLCompatible(KYR_runtime::NativeToString(argv[1]));
      } else if (Tag == u"count") {
        Out = KYR_runtime::IntToStr(Info.Rows);
      } else if (Tag == u"column") {
        Out = KYR_htmlsupport::MakeStringHTMLCompatible(ColumnName);
      } else if (Tag == u"header") {
        Out.clear();
        for (const std::string& Name : Info.Header) {
          Out += u"<th>" +
                 KYR_htmlsupport::MakeStringHTMLCompatible(KYR_runtime::Utf8ToString(Name)) +
                 u"</th>";
        }
      } else if (Tag == u"rows") {
        Out.clear();
        for (int32_t R = 1; R <= Table.NrOfRows(); ++R) Out += HtmlRow(Table, R);
      }
    });
    Page.Convert();
    // Written to a temporary file and put in place whole: a failure keeps the old report.
    Page.WriteConvertedHTMLToFile(KYR_runtime::NativeToString(argv[2]));
    std::cout << Info.Rows << " rows sorted by " << KYR_runtime::StringToUtf8(ColumnName)
              << " into " << argv[2] << "\n";
    return 0;
  } catch (const KYR_runtime::Exception& E) {
    std::cerr << "csv_report: " << E.what() << "\n";
    return 2;
  }
}
