/*
 * Tests the one-line text form of a source record, its storage in a user text frame at the front
 * of an ID3v2 tag, and the settings text that such a record carries. A sample record goes through
 * RecordText and back through ParseRecord, then through a hand-built tag and ReadRecordFrom. The
 * rejection tests start from that same good text or tag and damage it, so a row shows its point
 * only while the undamaged form still passes the round trip. The tests share helpers but no state.
 */
#include "app/source_record.h"

#include <gtest/gtest.h>

#include <string>

#include "encoder/encoder_settings.h"
#include "tests/system_helpers.h"
#include "tests/text_helpers.h"

namespace {

// The path mixes characters that the text form escapes (a non-ASCII letter, a semicolon, a percent
// sign) with ones it keeps (a space, an apostrophe, slashes). Changing a value here means changing
// the literal text expected by the round-trip test.
SourceRecord Sample() {
  SourceRecord record;
  record.path = W(NativeSlashes("Ärtist/Live; '99/100%.flac"));
  record.audio = "md5:0123456789abcdef0123456789abcdef";
  record.tags = "00ff00ff00ff00ff";
  record.settings = "cbr320-q0-joint-crc0-iso0-sr0";
  record.size = 123456789;
  record.time = 1700000000123456789;
  return record;
}

// The frame of an ID3v2 tag of the given version holding one user text frame.
std::string TagWith(int version, const std::string& description, const std::string& value,
                    char encoding = 0) {
  std::string body(1, encoding);
  body += description + '\0' + value;
  const uint32_t size = static_cast<uint32_t>(body.size());
  std::string frame = "TXXX";
  if (version == 4) {
    // Version 2.4 stores a frame size as seven bits per byte, version 2.3 as plain big-endian
    // bytes. A size of 200 becomes 0, 0, 1, 72 in the first and 0, 0, 0, 200 in the second. The
    // two agree below 128, so only a longer body tells them apart.
    for (int shift : {21, 14, 7, 0}) frame.push_back(static_cast<char>((size >> shift) & 0x7F));
  } else {
    for (int shift : {24, 16, 8, 0}) frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  }
  frame += std::string(2, '\0') + body;
  // The tag size leaves out the tag's own ten-byte header but counts the padding.
  const uint32_t tagSize = static_cast<uint32_t>(frame.size()) + 100;  // padding after it
  std::string tag = "ID3";
  tag.push_back(static_cast<char>(version));
  tag += std::string(2, '\0');
  // Unlike the frame size, the tag size has seven bits per byte in both versions.
  for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<char>((tagSize >> shift) & 0x7F));
  return tag + frame + std::string(100, '\0');
}

TEST(SourceRecord, TextRoundTripsAndEscapesThePath) {
  const SourceRecord record = Sample();
  const std::string text = RecordText(record);
  // Escaping works on UTF-8 bytes, so the first letter of the path becomes two escapes, %C3%84.
  EXPECT_EQ(text,
            "korven-source/1;audio=md5:0123456789abcdef0123456789abcdef;tags=00ff00ff00ff00ff;"
            "settings=cbr320-q0-joint-crc0-iso0-sr0;size=123456789;time=1700000000123456789;"
            "path=%C3%84rtist/Live%3B '99/100%25.flac");
  SourceRecord parsed;
  ASSERT_TRUE(ParseRecord(text, parsed));
  EXPECT_TRUE(parsed == record);
  for (int version : {3, 4}) {
    const std::string tag = TagWith(version, kRecordDescription, text);
    SourceRecord read;
    ASSERT_TRUE(ReadRecordFrom(tag.data(), tag.size(), read)) << version;
    EXPECT_TRUE(read == record);
  }
}

TEST(SourceRecord, AnythingElseIsNoRecord) {
  const std::string good = RecordText(Sample());
  // The 6 is the length of ";path=", so the prefix ends just after the equals sign and a row can
  // append a path of its own.
  const std::string prefix = good.substr(0, good.find(";path=") + 6);
  // "korven-source/1" has 15 characters, so good.substr(15) starts at the semicolon that follows
  // it.
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"empty", ""},
      {"another format", "korven-source/2" + good.substr(15)},
      {"truncated", good.substr(0, good.size() / 2)},
      {"without its path", good.substr(0, good.find(";path="))},
      {"a field more", good + ";extra=1"},
      {"fields out of order", "korven-source/1;tags=00ff00ff00ff00ff" + good.substr(15)},
      {"short audio digest", "korven-source/1;audio=md5:0123;" + good.substr(good.find("tags="))},
      {"upper-case digest", "korven-source/1;audio=md5:0123456789ABCDEF0123456789ABCDEF;" +
                                good.substr(good.find("tags="))},
      {"negative size", prefix.substr(0, prefix.find("size=") + 5) + "-1" +
                            good.substr(good.find(";time="))},
      {"absolute path", prefix + "/etc/passwd"},
      {"path leaving the folder", prefix + "../../etc/x.flac"},
      {"a dot name", prefix + "a/./b.flac"},
      {"an empty name", prefix + "a//b.flac"},
      {"escaped separator", prefix + "a%2F..%2Fb.flac"},
      {"escaped NUL", prefix + "a%00b.flac"},
      {"bad escape", prefix + "a%G0.flac"},
      {"escape needlessly", prefix + "%41.flac"},
      {"a byte that should be escaped", prefix + "caf\xc3\xa9.flac"},
      {"empty path", prefix},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SourceRecord record = Sample();
    // A path unlike the sample's shows whether a refused text has overwritten the caller's record.
    record.path = W("kept");
    EXPECT_FALSE(ParseRecord(row.text, record));
    EXPECT_EQ(U8(record.path), "kept");
  }
}

TEST(SourceRecord, OnlyAFirstFrameOfOurOwnIsRead) {
  const std::string text = RecordText(Sample());
  std::string compressed = TagWith(4, kRecordDescription, text);
  // Ten bytes of tag header come first; in the frame, four bytes of name and four of size precede
  // the two flag bytes, so offset 9 is the second of these.
  compressed[10 + 9] = 0x08;  // the frame's compression flag
  std::string cut = TagWith(4, kRecordDescription, text);
  // Dropping 150 bytes removes the 100 of padding and the last 50 of the value, so the frame
  // claims more than the buffer holds.
  cut.resize(cut.size() - 150);
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"another description", TagWith(4, "MusicBrainz Album Id", text)},
      {"UTF-16 text", TagWith(4, kRecordDescription, text, 1)},
      {"ID3v2.2", [&] {
         std::string t = TagWith(4, kRecordDescription, text);
         // Byte 3 is the major version, right after "ID3"; the rest keeps its 2.4 layout.
         t[3] = 2;
         return t;
       }()},
      {"compressed frame", compressed},
      {"cut short", cut},
      {"two values", TagWith(4, kRecordDescription, text + '\0' + text)},
      {"no tag", std::string(200, '\xff')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SourceRecord record;
    EXPECT_FALSE(ReadRecordFrom(row.bytes.data(), row.bytes.size(), record));
  }
}

TEST(SourceRecord, SettingsTextHoldsWhatShapesTheAudio) {
  EncoderSettings cbr;
  EXPECT_EQ(SettingsText(cbr), "cbr320-q0-joint-crc0-iso0-sr0");
  EncoderSettings vbr;
  vbr.SetBitRateMode(BitRateMode::kVbr);
  vbr.SetVbrQuality(2);
  vbr.channelMode = ChannelMode::kMono;
  // In VBR mode the text names the quality and the bit rate range in place of the constant rate.
  EXPECT_EQ(SettingsText(vbr), "vbr2-min128-max320-q0-mono-crc0-iso0-sr0");
  // A value the mode does not use leaves the text alone.
  EncoderSettings cbrWithRange = cbr;
  cbrWithRange.SetMinBitRate(32);
  EXPECT_EQ(SettingsText(cbrWithRange), SettingsText(cbr));
}

}  // namespace
