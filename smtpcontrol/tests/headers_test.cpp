// What reaches the server from typed fields: line breaks fold a header value and
// never start a header of their own; envelope addresses are plain addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtpclient.h"

namespace {

TEST(Headers, LineBreaksBecomeFoldsAndControlCharactersBlanks) {
  struct Case {
    const char* value;
    const char* folded;
  };
  const Case cases[] = {
      {"Photos", "Photos"},
      {"Hi\r\nBcc: evil@example.com", "Hi\r\n Bcc: evil@example.com"},
      {"Hi\nBcc: x\r\rTo: y", "Hi\r\n Bcc: x\r\n To: y"},
      {"a\r\n\r\nbody", "a\r\n body"},                 // no empty line: the headers cannot end early
      {"trailing\r\n", "trailing"},
      {"\r\n  leading", "\r\n leading"},
      {"tab\tkept", "tab\tkept"},
      {"bell\x07" "del\x7F", "bell del"},
      {"", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    EXPECT_EQ(smtpctl::FoldHeaderValue(test.value), test.folded);
  }
}

TEST(Headers, LongLinesAreFoldedAtBlanks) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += (i ? ", " : "") + std::string("person") + std::to_string(i) + "@example.com";
  std::string line = smtpctl::HeaderLine("To", many);
  ASSERT_GE(line.size(), 2u);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  std::string unfolded;
  size_t start = 0;
  for (size_t end; (end = line.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string physical = line.substr(start, end - start);
    EXPECT_LE(physical.size(), 78u) << physical;
    if (start > 0) { EXPECT_EQ(physical[0], ' '); }  // each continuation starts with a blank
    unfolded += physical;
  }
  EXPECT_EQ(unfolded, "To: " + many);

  // A word longer than a line stays whole; a short header is one line.
  std::string word(120, 'x');
  EXPECT_EQ(smtpctl::HeaderLine("Subject", word + " tail"), "Subject: " + word + "\r\n tail\r\n");
  EXPECT_EQ(smtpctl::HeaderLine("Subject", "Hi\r\nBcc: x"), "Subject: Hi\r\n Bcc: x\r\n");
}

TEST(Headers, AddressListsGiveTheEnvelope) {
  struct Case {
    const char* value;
    bool ok;
    std::vector<std::string> addresses;
  };
  const std::vector<Case> cases = {
      {"ann@example.com", true, {"ann@example.com"}},
      {"ann@example.com, bob@example.com; carl@example.com", true,
       {"ann@example.com", "bob@example.com", "carl@example.com"}},
      {"Ann Smith <ann@example.com>", true, {"ann@example.com"}},
      {"\"Smith, Ann\" <ann@example.com>, bob@[10.0.0.1]", true, {"ann@example.com", "bob@[10.0.0.1]"}},
      {"ann@example.com\r\nbob@example.com", true, {"ann@example.com", "bob@example.com"}},
      {" , ,\r\n", true, {}},
      {"", true, {}},
      {"Ann Smith", false, {}},
      {"<ann@example.com", false, {}},
      // Whatever the text around them, only the addresses reach the commands.
      {"<ann@example.com>\r\nRCPT TO:<evil@example.com>", true, {"ann@example.com", "evil@example.com"}},
      {"me@example.com>\r\nRCPT TO:<evil@example.com", false, {}},
      {"<a\tb@example.com>", false, {}},
      {"<>", false, {}},
      // Only addresses reach the envelope, never other text that has an '@' in it.
      {"Reply-To:evil@example.com", false, {}},
      {"Ann <Reply-To:evil@example.com>", false, {}},
      {"ann@example.com, RCPT TO:evil@example.com", false, {}},
      {"a@b@example.com", false, {}},
      {"ann", false, {}},
      {"@example.com", false, {}},
      {"ann@", false, {}},
      {".ann@example.com", false, {}},
      {"ann..b@example.com", false, {}},
      {"ann@example..com", false, {}},
      {"ann@example.com.", false, {}},
      {"ann@exa_mple.com", false, {}},
      {"\xFCser@example.com", false, {}},
      {"ann@[10.0.0.1", false, {}},
      {"o'hara+photos@example.com, x@localhost", true, {"o'hara+photos@example.com", "x@localhost"}},
      {"ann@[IPv6:2001:db8::1]", true, {"ann@[IPv6:2001:db8::1]"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    std::vector<std::string> addresses;
    std::string bad;
    EXPECT_EQ(smtpctl::ParseAddressList(test.value, &addresses, &bad), test.ok);
    if (test.ok) { EXPECT_EQ(addresses, test.addresses); }
    else EXPECT_EQ(bad.find_first_of("\r\n"), std::string::npos);  // shown to the user on one line
  }
}

// Addresses typed one a line are still a list once the header is folded.
TEST(Headers, AddressesSeparatedByLineBreaksKeepASeparator) {
  struct Case {
    const char* value;
    const char* header;
  };
  const Case cases[] = {
      {"ann@example.com\r\nbob@example.com", "To: ann@example.com,\r\n bob@example.com\r\n"},
      {"ann@example.com\nbob@example.com\r\n\r\ncarl@example.com",
       "To: ann@example.com,\r\n bob@example.com,\r\n carl@example.com\r\n"},
      {"ann@example.com,\r\nbob@example.com", "To: ann@example.com,\r\n bob@example.com\r\n"},
      {"ann@example.com ;\r\n bob@example.com", "To: ann@example.com ;\r\n bob@example.com\r\n"},
      {"Ann Smith\r\n<ann@example.com>", "To: Ann Smith,\r\n <ann@example.com>\r\n"},
      {"\"Smith,\r\nAnn\" <ann@example.com>", "To: \"Smith,\r\n Ann\" <ann@example.com>\r\n"},
      {"\r\nann@example.com\r\n", "To: \r\n ann@example.com\r\n"},
      {"ann@example.com", "To: ann@example.com\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    EXPECT_EQ(smtpctl::HeaderLine("To", smtpctl::AddressHeaderValue(test.value)), test.header);
  }
}

}  // namespace
