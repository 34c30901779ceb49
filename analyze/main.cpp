// korven-analyze [--check | --json] [-jN] FILE|FOLDER...: the target report of each MP3 file,
// as korven /ao prints it after an encode, on standard output as UTF-8; or, for an audit of a
// library, one line per file in bad shape (--check) or one JSON object per file (--json).
#include "analyze/analyze_run.h"

int main(int argc, char** argv) {
  return KorvenAnalyzeMain(argc, argv);
}
