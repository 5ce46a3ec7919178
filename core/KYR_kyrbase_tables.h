// Enumerations shared by the library and the chart packages built on it, the tables
// naming each value in XML files, and small language tables (month and weekday names,
// number words, language names, ISO 639 codes, HTML entities of the upper Latin-1 half).
//
// Every table is constant data, initialised at compile time and never changed. Texts are
// UTF-16 views of the characters listed. An enumeration's XML table is indexed by the
// value's ordinal; readers compare exactly (case-sensitive), see XmlNameIndex.
//
// Index bases of the language tables: the language first (TLanguage), then the item from
// 0: January, Monday and the number zero are entry 0. HTMLLat1Entities is indexed from 0,
// entry 0 being character code 160 (see HTMLLat1Entity for lookups by code).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "KYR_runtime.h"

namespace KYR_kyrbase {

// --- Enumerations --------------------------------------------------------------------

// Settings of the chart packages, stored in XML files by their value names (the xml
// tables below): background fill, bounding box, colour scheme.
enum TBkgFill : uint8_t { bfSimple, bfStretch, bfTile };
// The bounding box drawn around a chart.
enum TBoundingBox : uint8_t { bbNone, bbFrame, bbFaces };
// The colour scheme of a chart.
enum TColorScheme : uint8_t { csBWG, csSystem };
// Decimal separators of the floating-point text scanner: dsDot accepts ".", dsComma ",",
// dsBoth either, dsSystem none.
enum TDecPSep : uint8_t { dsSystem, dsDot, dsComma, dsBoth };
// Axis settings: what the tick figures show.
enum TFigType : uint8_t { ftNoFigs, ftNum, ftTime, ftDateTime, ftUserText };
// Which scale: x bottom or top, y left or right.
enum TScaleType : uint8_t { sctXB, sctXT, sctYL, sctYR };
// Vertical text alignment.
enum TVerticalAlignment : uint8_t { vaTop, vaCenter, vaBottom };
// The year's digits in a date.
enum TYearLength : uint8_t { ylNone, ylYY, ylYYYY };
// The order of month, day and year in a date.
enum TDateOrder : uint8_t { doMMDDYY, doDDMMYY, doYYMMDD };
// When a date accompanies times.
enum TDateForTime : uint8_t { dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks };
// Shadow styles.
enum TShadowStyle : uint8_t { ssFlying, ssBox };
// Frame styles (DrawFrame).
enum TFrameStyle : uint8_t { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };
// Time formats.
enum TTimeFormat : uint8_t { tfHHMMSS, tfHHhMM, tfAMPM };
// Directions of chart elements.
enum TDirection : uint8_t { dirUpward, dirDownward, dirLeftward, dirRightward };
// Orientations of chart elements.
enum TOrientation : uint8_t { orVert, orHoriz };
// Axes of a chart.
enum TAxis : uint8_t { atXAxis, atYAxis, atZAxis };
// Dimensions of chart elements.
enum TDims : uint8_t { dimX, dimY, dimL, dimT };
// Crosshair modes (TCrossHair).
enum TCrossHMode : uint8_t { chOff, chHoriz, chVert, chBoth, chCrossBox, chBox };
// Text-label attach modes (TCustomTextLabel).
enum TTxtLblAttachMode : uint8_t { tlamNone, tlamXOnly, tlamYOnly, tlamBoth };
// Text-label display modes (TCustomTextLabel).
enum TTxtLblMode : uint8_t { tlOff, tlsimple, tlBox, tlUnderline, tlShadow };
// Degree formats.
enum TDegreeFormat : uint8_t { dfDeg, dfDegMin, dfDegMinSec, dfNumeric };
// Languages: the row of a language table.
enum TLanguage : uint8_t { lgUnknown, lgEnglish, lgGerman, lgFrench, lgSpanish };
// Variable kinds.
enum TVarKind : uint8_t { rnum, dnum, snum, inum, lnum, Bool, strg };
// The state of a rectangle drawn with the mouse.
enum TMouseBoxState : uint8_t { msNormal, msFirstCorner, msRectDraw, msFinished };
// What dragging the mouse does on a chart.
enum TMouseActMode : uint8_t {
  maNone,
  maPan,
  maPanHoriz,
  maPanVert,
  maPanGrid,
  maRubberBand,
  maZoom,
  maZoomWind,
  maZoomWindPos,
  maZoomDrag,
  maDragCrossH,
  maDragLabel,
  maRotate,
  maRotAndZoom,
  maRotXOnly,
  maRotZOnly,
  maSelectRect,
  maDrawMTrace,
  maZoomPanColors
};
// Whether a zoom window is being drawn.
enum TZoomState : uint8_t { zsNormal, zsDrawWin };

// The horizontal alignment of text (left, right, centre).
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
// Font style flags; a set of them is a TFontStyles bit mask (bit = 1 << flag).
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A set of TFontStyle flags as a bit mask.
using TFontStyles = uint8_t;
// The bit of style S in a TFontStyles mask.
[[nodiscard]] constexpr TFontStyles FontStyleBit(TFontStyle S) {
  return static_cast<TFontStyles>(1u << S);
}

// --- XML name tables -----------------------------------------------------------------

// The XML names of an enumeration's values, indexed by the value's ordinal.
template <size_t N>
using TXmlNames = std::array<std::u16string_view, N>;

// The XML names of each enumeration's values, in the order of the values.
inline constexpr TXmlNames<3> xmlVerticalAlignment = {u"vaTop", u"vaCenter", u"vaBottom"};
inline constexpr TXmlNames<3> xmlAlignment = {u"taLeftJustify", u"taRightJustify", u"taCenter"};
inline constexpr TXmlNames<3> xmlBkgFill = {u"bfSimple", u"bfStretch", u"bfTile"};
inline constexpr TXmlNames<3> xmlBoundingBox = {u"bbNone", u"bbFrame", u"bbFaces"};
inline constexpr TXmlNames<2> xmlColorScheme = {u"csBWG", u"csSystem"};
inline constexpr TXmlNames<5> xmlFigType = {u"ftNoFigs", u"ftNum", u"ftTime", u"ftDateTime",
                                            u"ftUserText"};
inline constexpr TXmlNames<4> xmlScaleType = {u"sctXB", u"sctXT", u"sctYL", u"sctYR"};
inline constexpr TXmlNames<3> xmlYearLength = {u"ylNone", u"ylYY", u"ylYYYY"};
inline constexpr TXmlNames<3> xmlDateOrder = {u"doMMDDYY", u"doDDMMYY", u"doYYMMDD"};
inline constexpr TXmlNames<4> xmlDateForTime = {u"dtNone", u"dtOnePerChart", u"dtOnePerDay",
                                                u"dtAllTicks"};
inline constexpr TXmlNames<2> xmlShadowStyle = {u"ssFlying", u"ssBox"};
inline constexpr TXmlNames<6> xmlFrameStyle = {u"fsNone",   u"fsSimple",   u"fsLowered",
                                               u"fsRaised", u"fsEmbossed", u"fsEngraved"};
inline constexpr TXmlNames<3> xmlTimeFormat = {u"tfHHMMSS", u"tfHHhMM", u"tfAMPM"};
inline constexpr TXmlNames<4> xmlDirection = {u"dirUpward", u"dirDownward", u"dirLeftward",
                                              u"dirRightward"};
inline constexpr TXmlNames<5> xmlLanguage = {u"lgUnknown", u"lgEnglish", u"lgGerman", u"lgFrench",
                                             u"lgSpanish"};
// "bool" in lower case, unlike the value Bool.
inline constexpr TXmlNames<7> xmlVarKind = {u"rnum", u"dnum", u"snum", u"inum",
                                            u"lnum", u"bool", u"strg"};
// The XML names of the mouse, zoom, crosshair, label and font-style values.
inline constexpr TXmlNames<4> xmlMouseBoxState = {u"msNormal", u"msFirstCorner", u"msRectDraw",
                                                  u"msFinished"};
inline constexpr TXmlNames<19> xmlMouseActMode = {
    u"maNone",       u"maPan",        u"maPanHoriz",   u"maPanVert",      u"maPanGrid",
    u"maRubberBand", u"maZoom",       u"maZoomWind",   u"maZoomWindPos",  u"maZoomDrag",
    u"maDragCrossH", u"maDragLabel",  u"maRotate",     u"maRotAndZoom",   u"maRotXOnly",
    u"maRotZOnly",   u"maSelectRect", u"maDrawMTrace", u"maZoomPanColors"};
inline constexpr TXmlNames<2> xmlZoomState = {u"zsNormal", u"zsDrawWin"};
inline constexpr TXmlNames<6> xmlCrossHMode = {u"chOff",  u"chHoriz",    u"chVert",
                                               u"chBoth", u"chCrossBox", u"chBox"};
inline constexpr TXmlNames<5> xmlTxtLblMode = {u"tlOff", u"tlsimple", u"tlBox", u"tlUnderline",
                                               u"tlShadow"};
inline constexpr TXmlNames<4> xmlTxtLblAttachMode = {u"tlamNone", u"tlamXOnly", u"tlamYOnly",
                                                     u"tlamBoth"};
inline constexpr TXmlNames<4> xmlFontStyle = {u"fsBold", u"fsItalic", u"fsUnderline",
                                              u"fsStrikeOut"};

// The 1-based position of the first entry of Table equal to Name (exact, case-sensitive),
// 0 when none is.
template <size_t N>
[[nodiscard]] constexpr int32_t XmlNameIndex(const TXmlNames<N>& Table, std::u16string_view Name) {
  for (size_t I = 0; I < N; ++I)
    if (Table[I] == Name) return static_cast<int32_t>(I + 1);
  return 0;
}

// --- Language tables -------------------------------------------------------------------

// The number of languages of the language tables (TLanguage).
inline constexpr size_t NrOfLanguages = 5;
// A table of N texts for each of the NrOfLanguages languages.
template <size_t N>
using TLanguageTable = std::array<std::array<std::u16string_view, N>, NrOfLanguages>;

// Capacities in characters of the tables' entries.
inline constexpr size_t MonthShortCapacity = 4, MonthLongCapacity = 10;
inline constexpr size_t WeekDayShortCapacity = 3, WeekDayLongCapacity = 10;
inline constexpr size_t NumWordsCapacity = 6, LanguageIDCapacity = 15;

// Abbreviated month names by language, January first.
inline constexpr TLanguageTable<12> MonthShort = {{
    {u"M01", u"M02", u"M03", u"M04", u"M05", u"M06", u"M07", u"M08", u"M09", u"M10", u"M11",
     u"M12"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov",
     u"Dec"},
    {u"J\u00E4n", u"Feb", u"M\u00E4r", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt",
     u"Nov", u"Dez"},
    {u"jan", u"f\u00E9v", u"mar", u"avr", u"mai", u"juin", u"jul", u"ao\u00FB", u"sep", u"oct",
     u"nov", u"d\u00E9c"},
    {u"Ene", u"Feb", u"Mar", u"Abr", u"May", u"Jun", u"Jul", u"Ago", u"Sep", u"Oct", u"Nov",
     u"Dic"},
}};

// French February carries a trailing blank; Spanish May is "mai".
inline constexpr TLanguageTable<12> MonthLong = {{
    {u"M01", u"M02", u"M03", u"M04", u"M05", u"M06", u"M07", u"M08", u"M09", u"M10", u"M11",
     u"M12"},
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
    {u"J\u00E4nner", u"Februar", u"M\u00E4rz", u"April", u"Mai", u"Juni", u"Juli", u"August",
     u"September", u"Oktober", u"November", u"Dezember"},
    {u"janvier", u"f\u00E9vrier ", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00FBt",
     u"septembre", u"octobre", u"novembre", u"d\u00E9cembre"},
    {u"enero", u"febrero", u"marzo", u"abril", u"mai", u"junio", u"julio", u"agosto", u"septiembre",
     u"octubre", u"noviembre", u"diciembre"},
}};

// Abbreviated weekday names by language, Monday first.
inline constexpr TLanguageTable<7> WeekDayShort = {{
    {u"D01", u"D02", u"D03", u"D04", u"D05", u"D06", u"D07"},
    {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"},
    {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"},
    {u"lun", u"mar", u"mer", u"jeu", u"ven", u"sam", u"dim"},
    {u"lun", u"mar", u"mie", u"jue", u"vie", u"sab", u"dom"},
}};

// Weekday names by language, Monday first.
inline constexpr TLanguageTable<7> WeekDayLong = {{
    {u"D01", u"D02", u"D03", u"D04", u"D05", u"D06", u"D07"},
    {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"},
    {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag"},
    {u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi", u"dimanche"},
    {u"lunes", u"martes", u"mi\u00E9rcoles", u"jueves", u"viernes", u"s\u00E1bado", u"domingo"},
}};

// French one is "celui".
inline constexpr TLanguageTable<13> NumWords = {{
    {u"N00", u"N01", u"N02", u"N03", u"N04", u"N05", u"N06", u"N07", u"N08", u"N09", u"N10", u"N11",
     u"N12"},
    {u"zero", u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine",
     u"ten", u"eleven", u"twelve"},
    {u"null", u"eins", u"zwei", u"drei", u"vier", u"f\u00FCnf", u"sechs", u"sieben", u"acht",
     u"neun", u"zehn", u"elf", u"zw\u00F6lf"},
    {u"z\u00E9ro", u"celui", u"deux", u"trois", u"quatre", u"cinq", u"six", u"sept", u"huit",
     u"neuf", u"dix", u"onze", u"douze"},
    {u"cero", u"uno", u"dos", u"tres", u"cuatro", u"cinco", u"seis", u"siete", u"ocho", u"nueve",
     u"diez", u"once", u"doce"},
}};

// The name of a language (second index) written in a language (first index).
inline constexpr TLanguageTable<NrOfLanguages> LanguageID = {{
    {u"???", u"???", u"???", u"???", u"???"},
    {u"???", u"English", u"German", u"French", u"Spanish"},
    {u"???", u"englisch", u"deutsch", u"franz\u00F6sisch", u"spanisch"},
    {u"???", u"anglais", u"allemand", u"fran\u00E7ais", u"espagnol"},
    {u"???", u"ingl\u00E9s", u"alem\u00E1n", u"franc\u00E9s", u"espa\u00F1ol"},
}};

// The two-letter codes of ISO 639-1 by language ("??" for an unknown one).
inline constexpr std::array<std::u16string_view, NrOfLanguages> ISO639_2Char = {u"??", u"en", u"de",
                                                                                u"fr", u"es"};
// The bibliographic codes of ISO 639-2 ("ger", "fre").
inline constexpr std::array<std::u16string_view, NrOfLanguages> ISO639_3Char = {
    u"???", u"eng", u"ger", u"fre", u"spa"};

// --- HTML entities ---------------------------------------------------------------------

// The HTML 4.01 entity references of the characters 160 to 255, entry 0 for code 160.
inline constexpr std::array<std::u16string_view, 96> HTMLLat1Entities = {
    u"&nbsp;",   u"&iexcl;",  u"&cent;",   u"&pound;",  u"&curren;", u"&yen;",    u"&brvbar;",
    u"&sect;",   u"&uml;",    u"&copy;",   u"&ordf;",   u"&laquo;",  u"&not;",    u"&shy;",
    u"&reg;",    u"&macr;",   u"&deg;",    u"&plusmn;", u"&sup2;",   u"&sup3;",   u"&acute;",
    u"&micro;",  u"&para;",   u"&middot;", u"&cedil;",  u"&sup1;",   u"&ordm;",   u"&raquo;",
    u"&frac14;", u"&frac12;", u"&frac34;", u"&iquest;", u"&Agrave;", u"&Aacute;", u"&Acirc;",
    u"&Atilde;", u"&Auml;",   u"&Aring;",  u"&AElig;",  u"&Ccedil;", u"&Egrave;", u"&Eacute;",
    u"&Ecirc;",  u"&Euml;",   u"&Igrave;", u"&Iacute;", u"&Icirc;",  u"&Iuml;",   u"&ETH;",
    u"&Ntilde;", u"&Ograve;", u"&Oacute;", u"&Ocirc;",  u"&Otilde;", u"&Ouml;",   u"&times;",
    u"&Oslash;", u"&Ugrave;", u"&Uacute;", u"&Ucirc;",  u"&Uuml;",   u"&Yacute;", u"&THORN;",
    u"&szlig;",  u"&agrave;", u"&aacute;", u"&acirc;",  u"&atilde;", u"&auml;",   u"&aring;",
    u"&aelig;",  u"&ccedil;", u"&egrave;", u"&eacute;", u"&ecirc;",  u"&euml;",   u"&igrave;",
    u"&iacute;", u"&icirc;",  u"&iuml;",   u"&eth;",    u"&ntilde;", u"&ograve;", u"&oacute;",
    u"&ocirc;",  u"&otilde;", u"&ouml;",   u"&divide;", u"&oslash;", u"&ugrave;", u"&uacute;",
    u"&ucirc;",  u"&uuml;",   u"&yacute;", u"&thorn;",  u"&yuml;"};

// The entity of character code Code (160 to 255); empty for any other code.
[[nodiscard]] constexpr std::u16string_view HTMLLat1Entity(int32_t Code) {
  if (Code < 160 || Code > 255) return {};
  return HTMLLat1Entities[static_cast<size_t>(Code - 160)];
}

}  // namespace KYR_kyrbase
