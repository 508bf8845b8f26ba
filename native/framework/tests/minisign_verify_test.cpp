/*
 * Checks the minisign parser and verifier against signatures from the real tool, in both the
 * prehashed and the legacy form. The fixture makes two key pairs and one package in a scratch
 * folder; each test signs the package, parses the text and then verifies it, or alters one part
 * and expects a refusal. Where the exact error is compared, it shows which of the checks refused.
 */
#include <gtest/gtest.h>

#include "fw/plugins/minisign.h"
#include "minisign_test_keys.h"

namespace fw {
namespace {

using testing::make_minisign_keys;
using testing::read_text;
using testing::ScratchFolder;
using testing::write_text;

class MinisignVerify : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips before any key is made, so the test bodies do not run without the tool.
    FW_REQUIRE_MINISIGN();
    keys_ = make_minisign_keys(folder_.path(), "release");
    other_ = make_minisign_keys(folder_.path(), "other");
    package_ = folder_.path() / "package.tar.gz";
    // The length is explicit because the text holds a NUL: 14 bytes before it, the NUL and 11
    // after make 26. Without it the string would end after 14.
    write_text(package_, std::string("package bytes \0 with a NUL", 26));
  }

  // Takes the key through its Base64 form, so verification here also depends on that decoding.
  MinisignPublicKey key(const testing::MinisignKeys& keys) {
    return decode_minisign_public_key(keys.public_base64()).value();
  }

  ScratchFolder folder_;
  testing::MinisignKeys keys_, other_;
  std::filesystem::path package_;
};

TEST_F(MinisignVerify, SignaturesOfTheKeyOverTheFileHold) {
  for (const bool legacy : {false, true}) {
    auto signature = parse_minisign_signature(keys_.sign(package_, legacy)).value();
    EXPECT_EQ(signature.prehashed, !legacy);
    EXPECT_EQ(signature.trusted_comment, "timestamp:1 file:package");
    EXPECT_TRUE(verify_minisign_file(key(keys_), signature, package_)) << "legacy " << legacy;
    EXPECT_TRUE(verify_minisign(key(keys_), signature, read_text(package_))) << "legacy " << legacy;
  }
}

TEST_F(MinisignVerify, AnotherKeyIsRefusedEvenWithOurKeyId) {
  const auto signed_by_other = parse_minisign_signature(other_.sign(package_)).value();
  // The key ids differ, and that is reported as another key and not as a mismatch of the file.
  auto refused = verify_minisign_file(key(keys_), signed_by_other, package_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the signature was made with another key");

  // A signature relabelled with our key id is still the other key's signature.
  auto relabelled = signed_by_other;
  // With equal ids only the signature itself can tell the keys apart, hence the different error
  // below.
  relabelled.key_id = key(keys_).key_id;
  refused = verify_minisign_file(key(keys_), relabelled, package_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the signature does not match the file");
}

TEST_F(MinisignVerify, AChangedFileOrTrustedCommentIsRefused) {
  for (const bool legacy : {false, true}) {
    const auto signature = parse_minisign_signature(keys_.sign(package_, legacy)).value();

    const auto changed = folder_.path() / "changed.tar.gz";
    auto bytes = read_text(package_);
    // Flips the lowest bit of the last byte, 'L' to 'M', so the length stays the same and only the
    // content differs.
    bytes.back() ^= 1;
    write_text(changed, bytes);
    auto refused = verify_minisign_file(key(keys_), signature, changed);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the signature does not match the file");

    // The package is unchanged here, so its own signature still holds; the refusal must come from
    // the second signature, which covers the trusted comment.
    auto comment = signature;
    comment.trusted_comment = "timestamp:2 file:package";
    refused = verify_minisign_file(key(keys_), comment, package_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the trusted comment's signature does not match");

    EXPECT_FALSE(verify_minisign_file(key(keys_), signature, folder_.path() / "missing"));
  }
}

TEST_F(MinisignVerify, MalformedKeysAndSignaturesAreRefusedWithACause) {
  const auto public_text = read_text(keys_.public_file);
  const auto signature_text = keys_.sign(package_);
  // Answers line `index`, counted from 0, without its newline; the text must have that many lines.
  const auto line = [](const std::string& text, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
  };

  EXPECT_TRUE(parse_minisign_public_key(public_text));
  EXPECT_FALSE(parse_minisign_public_key(line(public_text, 1))) << "no comment line";
  EXPECT_FALSE(parse_minisign_public_key("untrusted comment: x\nAAAA\n")) << "short key";
  EXPECT_FALSE(parse_minisign_public_key(public_text + "extra\n"));
  // The setting holds Base64 of the file, not the file itself.
  EXPECT_EQ(decode_minisign_public_key(public_text).error(), "the public key is not Base64");
  // A Base64 text that decodes to bytes of no key file (as a made-up key does).
  EXPECT_FALSE(decode_minisign_public_key(testing::to_base64(std::string(114, '\x7f'))));

  EXPECT_TRUE(parse_minisign_signature(signature_text));
  EXPECT_TRUE(decode_minisign_signature(testing::to_base64(signature_text)));
  auto no_trusted = signature_text;
  no_trusted.replace(no_trusted.find("trusted comment: "), 9, "untrusted");
  EXPECT_FALSE(parse_minisign_signature(no_trusted));
  EXPECT_FALSE(parse_minisign_signature(line(signature_text, 0) + "\n" + line(signature_text, 1)));
  EXPECT_FALSE(decode_minisign_signature("not base64!"));
}

}  // namespace
}  // namespace fw
