#include "app/switch_table.h"

#include <algorithm>
#include <string_view>

#include "app/command_line.h"
#include "core/fatal.h"
#include "encoder/encoder_settings.h"
#include "platform/file.h"

namespace {

// How a row's name is matched.
enum class Match {
  kWholeName,  // the whole switch text, ignoring case
  kPrefix,     // the start of the switch text, ignoring case; the rest is the value
  kExact,      // the whole switch text, case counts
};

// What follows the name.
enum class Kind {
  kNone,       // nothing follows the name
  kIgnored,    // whatever follows the name is passed over
  kInteger,    // ToIntW of the rest
  kRange,      // two integers and a comma; a malformed value ends the process
  kZeroOrOne,  // exactly "0" or "1"; anything else ends the process
  kCount,      // an integer, or nothing at all (then `present` is false)
  kShare,      // two integers K and N and a comma, 0 <= K < N; anything else ends the process
};

struct SwitchValue {
  int32_t first = 0;
  int32_t second = 0;
  bool present = false;  // kCount: a value followed the name
};

struct SwitchRow {
  const char16_t* name;
  Match match;
  Kind value;
  void (*apply)(CommandOptions& options, const SwitchValue& value);
  const char* usage;  // its line of the usage text after the name; nullptr: not listed
  // The value the line's "%s" shows (a default, the accepted values); null: the line has none.
  String (*shown)() = nullptr;
};

// What the usage lines show: the encoder's defaults and its accepted sample rates.
String Number(int32_t value) {
  String text;
  text.AppendIntA(value);
  return text;
}

String SampleRates() {
  String rates;
  for (int32_t i = 0; int32_t rate = SampleRateAt(i); ++i) {
    if (i > 0) rates.AppendA(", ", 2);
    rates.AppendIntA(rate);
  }
  return rates;
}

// Rows are tried in this order, and most match by prefix: /quality5 is /q with the value
// "uality5" and /srate is /sr with the value "ate". /j comes first so that no later row can
// take it for a prefix.
const SwitchRow kSwitchTable[] = {
    {u"j", Match::kPrefix, Kind::kCount,
     [](CommandOptions& o, const SwitchValue& v) {
       o.everyCore = !v.present;
       o.batch.jobs = v.present ? v.first : 1;
     },
     "Encode N files at once; /j alone uses every core."},
    {u"nologo", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.showBanner = false; },
     "Disable the program banner."},
    {u"ai", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.reportSource = true; },
     "Display a report on the input file."},
    {u"ao", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.reportTarget = true; },
     "Display a report on the output file."},
    {u"sr", Match::kPrefix, Kind::kInteger,
     [](CommandOptions& o, const SwitchValue& v) { o.sampleRate = v.first; },
     "Overrides the sample rate of the source file (%s).", SampleRates},
    {u"cbr", Match::kPrefix, Kind::kInteger,
     [](CommandOptions& o, const SwitchValue& v) {
       o.cbrBitRate = v.first;
       o.bitRateMode = BitRateMode::kCbr;
     },
     "The Constant Bit Rate (CBR) mode is used.  This must be followed by the bit rate.  This "
     "is the default (%s).",
     [] { return Number(EncoderSettings().cbrBitRate); }},
    {u"crc", Match::kPrefix, Kind::kIgnored,
     [](CommandOptions& o, const SwitchValue&) { o.crcSwitch = true; },
     "Generate a CRC for each frame."},
    {u"abr", Match::kPrefix, Kind::kInteger,
     [](CommandOptions& o, const SwitchValue& v) {
       o.abrBitRate = v.first;
       o.bitRateMode = BitRateMode::kAbr;
     },
     "The Average Bit Rate (ABR) mode is used.  This must be followed by the bit rate."},
    {u"vbr", Match::kPrefix, Kind::kIgnored,
     [](CommandOptions& o, const SwitchValue&) { o.bitRateMode = BitRateMode::kVbr; },
     "Use Variable Bit Rate (VBR) mode."},
    {u"range", Match::kPrefix, Kind::kRange,
     [](CommandOptions& o, const SwitchValue& v) {
       o.minBitRate = v.first;
       o.maxBitRate = v.second;
     },
     "Sets the VBR bit rate range: the first number is the minimum and the second is the "
     "maximum.  Defaults to %s.",
     [] {
       String range = Number(EncoderSettings().minBitRate);
       range.AppendA(",", 1);
       range.AppendIntA(EncoderSettings().maxBitRate);
       return range;
     }},
    {u"q", Match::kPrefix, Kind::kInteger,
     [](CommandOptions& o, const SwitchValue& v) { o.quality = v.first; },
     "Set the overall quality level (0=best 9=worst).  Defaults to %s.",
     [] { return Number(EncoderSettings().quality); }},
    {u"vq", Match::kPrefix, Kind::kInteger,
     [](CommandOptions& o, const SwitchValue& v) { o.vbrQuality = v.first; },
     "Sets the VBR quality (0=best 9=worst).  Defaults to %s.",
     [] { return Number(EncoderSettings().vbrQuality); }},
    {u"mono", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.channelMode = ChannelMode::kMono; },
     "Use only a single channel instead of separate left/right channels."},
    {u"stereo", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.channelMode = ChannelMode::kStereo; },
     "Use simple stereo mode instead of joint stereo (not recommended)."},
    {u"kif", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.keepIntermediate = true; },
     "Keep the intermediate WAV file when decoding a FLAC."},
    {u"strict", Match::kPrefix, Kind::kZeroOrOne,
     [](CommandOptions& o, const SwitchValue& v) { o.strictIso = v.first != 0; },
     "Enforce strict ISO compatibility for old players (0 to disable, 1 to enable).  Defaults "
     "to %s.",
     [] { return Number(EncoderSettings().strictIso ? 1 : 0); }},
    {u"update", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.update = true; },
     "Pass over a source whose MP3 target exists and is not older than the source."},
    {u"id3v23", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.tags.version = Id3v2Version::k3; },
     "Write the ID3v2 tag as version 2.3 (for older players) instead of 2.4."},
    {u"yes", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.yes = true; },
     "Answer the question after problems with the source with yes, without asking."},
    {u"summary", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.summary = true; },
     "After the last file, show the numbers of files converted, passed over and failed, and "
     "each failed file; the exit code is 3 when any failed."},
    {u"sync", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.sync = true; },
     "Keep the folder <target> a mirror of the sources: convert what is new or changed, "
     "rewrite only the tag where only tags changed, move the MP3 of a renamed source, and "
     "remove the MP3s (recorded by an earlier run) of sources that are gone."},
    {u"dry", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) {
       o.batch.sync = true;
       o.batch.dry = true;
     },
     "With /sync: print what it would do, one line each, and change nothing."},
    {u"list", Match::kWholeName, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.batch.listSources = true; },
     "<source> is a file that lists the sources, one path per line or separated by NUL "
     "bytes (\"-\" reads standard input); relative paths are taken from the current folder, "
     "which a folder <target> mirrors."},
    {u"shard", Match::kPrefix, Kind::kShare,
     [](CommandOptions& o, const SwitchValue& v) {
       o.batch.share = {v.first, v.second};
     },
     "Convert only share K of N of the sources (/shardK,N, 0 <= K < N); the share of a source "
     "depends only on its path below the folder searched."},
    {u"?", Match::kExact, Kind::kNone,
     [](CommandOptions& o, const SwitchValue&) { o.showUsage = true; }, nullptr},
};

constexpr int32_t kSwitchTableRows = sizeof kSwitchTable / sizeof kSwitchTable[0];

// Whether text names the row's switch; a prefix match removes the name from text.
bool MatchSwitch(const SwitchRow& row, String& text) {
  switch (row.match) {
    case Match::kWholeName:
      return text.EqualsNoCaseW(row.name);
    case Match::kPrefix:
      return text.RemovePrefixNoCaseW(row.name, kToTerminator);
    case Match::kExact:
      return text.EqualsW(row.name);
  }
  return false;
}

// Whether every number in value fits 32 bits; a longer one would wrap around into another.
bool NumbersFit(const String& value) {
  uint64_t number = 0;
  bool digits = false;
  for (int32_t i = 0; i <= value.CountW(); ++i) {
    const char16_t ch = i < value.CountW() ? value.CharAtW(i) : u'\0';
    if (ch >= u'0' && ch <= u'9') {
      number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(ch - u'0'), 1ull << 40);
      digits = true;
      continue;
    }
    if (digits && number > static_cast<uint64_t>(INT32_MAX)) return false;
    number = 0;
    digits = false;
  }
  return true;
}

// A number that does not fit stands as the largest one, which no setting takes: the switch's
// own check then refuses it with its message.
constexpr int32_t kNumberTooLarge = INT32_MAX;

// Reads the value that follows a matched name; a malformed /range or /strict value ends the
// process with its message.
SwitchValue ReadSwitchValue(const SwitchRow& row, const String& value) {
  SwitchValue result;
  const bool fits = NumbersFit(value);
  switch (row.value) {
    case Kind::kNone:
    case Kind::kIgnored:
      break;
    case Kind::kInteger:
      result.first = fits ? value.ToIntW() : kNumberTooLarge;
      break;
    case Kind::kCount:
      result.present = !value.IsEmpty();
      result.first = fits ? value.ToIntW() : kNumberTooLarge;
      break;
    case Kind::kRange:
      if (!ParseRange(value, result.first, result.second)) {
        FatalExitA(
            "The /range switch must be followed by the minimum bit rate, a comma, and the "
            "maximum bit rate.  Spaces are not allowed.");
      }
      if (!fits) {
        const int32_t comma = value.FindCharW(u',');
        if (!NumbersFit(value.SubstringW(0, comma))) result.first = kNumberTooLarge;
        if (!NumbersFit(value.SubstringW(comma + 1, value.CountW() - comma - 1)))
          result.second = kNumberTooLarge;
      }
      break;
    case Kind::kZeroOrOne:
      if (value.EqualsW(u"0")) {
        result.first = 0;
      } else if (value.EqualsW(u"1")) {
        result.first = 1;
      } else {
        FatalExitA("The /strict switch must be followed by 0 or 1.");
      }
      break;
    case Kind::kShare:
      if (!fits || !ParseRange(value, result.first, result.second) || result.first < 0 ||
          result.second < 1 || result.first >= result.second) {
        FatalExitA(
            "The /shard switch must be followed by the share of this run, a comma, and the "
            "number of shares, the share from 0 to one less than the number.  Spaces are not "
            "allowed.");
      }
      break;
  }
  return result;
}

// "#" where a number follows the name, "#,#" for a pair.
const char* ValueMark(Kind kind) {
  switch (kind) {
    case Kind::kInteger:
    case Kind::kZeroOrOne:
    case Kind::kCount:
      return "#";
    case Kind::kRange:
    case Kind::kShare:
      return "#,#";
    default:
      return "";
  }
}

}  // namespace

bool IsSwitchName(const String& text) {
  for (const SwitchRow& row : kSwitchTable) {
    if (text.EqualsNoCaseW(row.name)) return true;
  }
  return false;
}

void ApplySwitch(String& text, CommandOptions& options) {
  const int32_t matched = MatchingSwitchRow(text);
  if (matched < 0) InvalidSwitch(text);
  const SwitchRow& row = kSwitchTable[matched];
  row.apply(options, ReadSwitchValue(row, text));
}

int32_t MatchingSwitchRow(String& text) {
  for (int32_t row = 0; row < kSwitchTableRows; ++row)
    if (MatchSwitch(kSwitchTable[row], text)) return row;
  return -1;
}

int32_t SwitchRowCount() {
  return kSwitchTableRows;
}

const char16_t* SwitchRowName(int32_t row) {
  return kSwitchTable[row].name;
}

String UsageText() {
  // The usage lists the switches by name, whatever their matching order.
  const SwitchRow* listed[kSwitchTableRows];
  int32_t count = 0;
  for (const SwitchRow& row : kSwitchTable)
    if (row.usage != nullptr) listed[count++] = &row;
  std::sort(listed, listed + count, [](const SwitchRow* a, const SwitchRow* b) {
    return std::u16string_view(a->name) < std::u16string_view(b->name);
  });

  String text;
  text.AppendA(
      "This encodes a .WAV or .FLAC file as an .MP3 with the highest possible quality settings "
      "(by default).\r\n\r\nUsage:\r\nKORVEN.EXE");
  for (int32_t i = 0; i < count; ++i) {
    text.AppendFormatA(" [/%ls%s]", listed[i]->name, ValueMark(listed[i]->value));
  }
  text.AppendA(
      " source [target]\r\n"
      "\r\n"
      "<source> is the filepath of a .WAV or .FLAC file.\r\n"
      "<target> is the filepath of the .MP3 file.  If omitted, it will have the same folder and "
      "filename, except for the .MP3 extension.\r\n");
  // A folder target ends with the system's separator.
  text.AppendFormatA(
      "A <target> that ends with %c or is an existing folder receives the MP3s, each under its "
      "source's path relative to the folder searched (with /s), missing folders created.\r\n"
      "\r\n"
      "Switches:\r\n",
      platform::kPathSeparator);
  for (int32_t i = 0; i < count; ++i) {
    String line;
    if (listed[i]->shown != nullptr)
      line.AppendFormatA(listed[i]->usage, listed[i]->shown().TextA());
    else
      line.AppendA(listed[i]->usage);
    // Switch names are padded to a column of eight characters; a longer one gets one space.
    text.AppendFormatA(
        std::u16string_view(listed[i]->name).size() < 7 ? "/%-7ls%s\r\n" : "/%ls %s\r\n",
        listed[i]->name, line.TextA());
  }
  return text;
}
