#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fw/plugins/os_plugin.h"

namespace {

TEST(OsLocale, PosixNamesBecomeLanguageTags) {
  const std::map<std::string, std::string> cases = {
      {"de_DE.UTF-8", "de-DE"},
      {"en_GB.utf8", "en-GB"},
      {"fr_CA", "fr-CA"},
      {"pt_BR.ISO-8859-1", "pt-BR"},
      {"de_DE.UTF-8@euro", "de-DE"},
      {"sr_RS@latin", "sr-RS"},
      {"DE_de", "de-DE"},
      {"de", "de"},
      {"fil_PH", "fil-PH"},
      {"es_419.UTF-8", "es-419"},
      {"zh_Hant_TW.UTF-8", "zh-Hant-TW"},
      {"en-US", "en-US"},
      // The C locale and what is no locale name at all fall back to the default.
      {"C", "en-US"},
      {"POSIX", "en-US"},
      {"C.UTF-8", "en-US"},
      {"", "en-US"},
      {".UTF-8", "en-US"},
      {"e", "en-US"},
      {"english_US", "en-US"},
      {"de_DEU", "en-US"},
      {"de_DE_x", "en-US"},
      {"d1_DE", "en-US"},
      {"../../etc", "en-US"},
      {"de_\xc3\xa4\xc3\xa4", "en-US"},
  };
  for (const auto& [name, tag] : cases) {
    EXPECT_EQ(fw::normalise_locale(name), tag) << '"' << name << '"';
  }
}

TEST(OsLocale, FirstSetVariableOfLcAllLcMessagesLangDecides) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string tag;
  };
  const Case cases[] = {
      {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "it_IT"}}, "fr-FR"},
      {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "it_IT"}}, "de-DE"},
      {{{"LANG", "it_IT.UTF-8"}}, "it-IT"},
      // An empty variable counts as unset.
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "nl_NL"}}, "nl-NL"},
      // The first set one decides, even when it names the C locale.
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en-US"},
      // Other categories say nothing about the language of messages.
      {{{"LC_TIME", "de_DE.UTF-8"}, {"LC_CTYPE", "de_DE.UTF-8"}}, "en-US"},
      {{}, "en-US"},
  };
  for (const auto& c : cases) {
    const auto tag = fw::locale_from_environment([&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(tag, c.tag) << "LANG=" << (c.env.contains("LANG") ? c.env.at("LANG") : "(unset)");
  }
}

TEST(OsVersion, VersionIdOfOsRelease) {
  const std::map<std::string, std::string> cases = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nVERSION=\"12\"\n", "12"},
      {"NAME=Fedora\nVERSION_ID=39\n", "39"},
      {"NAME=Ubuntu\nVERSION_ID='22.04'\r\n", "22.04"},
      {"NAME=x\nVERSION_ID=\"24.04\"", "24.04"},
      // Keys that merely end the same way are other keys.
      {"NAME=Arch\nBUILD_ID=rolling\nIMAGE_VERSION_ID=7\n", ""},
      {"PRETTY_NAME=\"Debian GNU/Linux trixie/sid\"\n", ""},
      {"", ""},
  };
  for (const auto& [text, version] : cases) {
    EXPECT_EQ(fw::os_release_version(text), version) << text;
  }
}

}  // namespace
