/*
 * Maps a QLocale to a three-letter Windows language code by scanning one ordered table whose rows
 * name a language, a territory or AnyTerritory, and a code. The first row whose language matches
 * and whose territory is AnyTerritory or the locale's own wins. That is why a language's territory
 * rows must come before its AnyTerritory row. A language with no row falls back to Qt's ISO 639-2
 * code in capitals.
 */
#include "locale_code.h"

namespace {

// One table row: language and territory are compared with the locale's own, and code is returned
// as Latin-1 text.
struct Code {
    QLocale::Language language;
    QLocale::Territory territory; // AnyTerritory: the language's usual code
    const char* code;
};

// Territory-specific entries come before the entry for the whole language.
constexpr Code codes[] = {
    {QLocale::Japanese, QLocale::AnyTerritory, "JPN"},
    {QLocale::English, QLocale::UnitedKingdom, "ENG"},
    {QLocale::English, QLocale::Australia, "ENA"},
    {QLocale::English, QLocale::Canada, "ENC"},
    {QLocale::English, QLocale::Ireland, "ENI"},
    {QLocale::English, QLocale::NewZealand, "ENZ"},
    {QLocale::English, QLocale::AnyTerritory, "ENU"},
    {QLocale::German, QLocale::Austria, "DEA"},
    {QLocale::German, QLocale::Switzerland, "DES"},
    {QLocale::German, QLocale::AnyTerritory, "DEU"},
    {QLocale::French, QLocale::Canada, "FRC"},
    {QLocale::French, QLocale::Belgium, "FRB"},
    {QLocale::French, QLocale::Switzerland, "FRS"},
    {QLocale::French, QLocale::AnyTerritory, "FRA"},
    {QLocale::Spanish, QLocale::Mexico, "ESM"},
    {QLocale::Spanish, QLocale::AnyTerritory, "ESN"},
    {QLocale::Italian, QLocale::AnyTerritory, "ITA"},
    {QLocale::Portuguese, QLocale::Brazil, "PTB"},
    {QLocale::Portuguese, QLocale::AnyTerritory, "PTG"},
    {QLocale::Dutch, QLocale::Belgium, "NLB"},
    {QLocale::Dutch, QLocale::AnyTerritory, "NLD"},
    {QLocale::Korean, QLocale::AnyTerritory, "KOR"},
    {QLocale::Chinese, QLocale::Taiwan, "CHT"},
    {QLocale::Chinese, QLocale::HongKong, "ZHH"},
    {QLocale::Chinese, QLocale::Singapore, "ZHI"},
    {QLocale::Chinese, QLocale::Macao, "ZHM"},
    {QLocale::Chinese, QLocale::AnyTerritory, "CHS"},
    {QLocale::Russian, QLocale::AnyTerritory, "RUS"},
    {QLocale::Polish, QLocale::AnyTerritory, "PLK"},
    {QLocale::Czech, QLocale::AnyTerritory, "CSY"},
    {QLocale::Swedish, QLocale::AnyTerritory, "SVE"},
    {QLocale::Danish, QLocale::AnyTerritory, "DAN"},
    {QLocale::NorwegianBokmal, QLocale::AnyTerritory, "NOR"},
    {QLocale::Finnish, QLocale::AnyTerritory, "FIN"},
    {QLocale::Greek, QLocale::AnyTerritory, "ELL"},
    {QLocale::Turkish, QLocale::AnyTerritory, "TRK"},
    {QLocale::Hungarian, QLocale::AnyTerritory, "HUN"},
    {QLocale::Ukrainian, QLocale::AnyTerritory, "UKR"},
    {QLocale::Hebrew, QLocale::AnyTerritory, "HEB"},
    {QLocale::Arabic, QLocale::AnyTerritory, "ARA"},
    {QLocale::Thai, QLocale::AnyTerritory, "THA"},
    // Where Windows' code is not the ISO one.
    {QLocale::Romanian, QLocale::AnyTerritory, "ROM"},
    {QLocale::Slovak, QLocale::AnyTerritory, "SKY"},
    {QLocale::Bulgarian, QLocale::AnyTerritory, "BGR"},
    {QLocale::Vietnamese, QLocale::AnyTerritory, "VIT"},
    {QLocale::Lithuanian, QLocale::AnyTerritory, "LTH"},
    {QLocale::Latvian, QLocale::AnyTerritory, "LVI"},
    {QLocale::Estonian, QLocale::AnyTerritory, "ETI"},
    {QLocale::Malay, QLocale::AnyTerritory, "MSL"},
    {QLocale::Persian, QLocale::AnyTerritory, "FAR"},
};

} // namespace

QString locale_code(const QLocale& locale) {
    // English in the United Kingdom stops at the ENG row. English in the United States matches
    // none of the territory rows and reaches ENU, and Portuguese in Portugal passes the Brazil row
    // to reach PTG.
    for (const Code& c : codes) {
        // A language's AnyTerritory row matches every territory, so any row placed after it for
        // that language would never be reached.
        if (c.language == locale.language() &&
            (c.territory == QLocale::AnyTerritory || c.territory == locale.territory()))
            return QString::fromLatin1(c.code);
    }
    // Unlisted languages: the ISO code in capitals is close enough for file names.
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part2).toUpper();
}
