// The command lines: the dialer's directory file argument, options and usage errors;
// tvconfig's two options among arguments it ignores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/tvconfig/command_line.h"
#include "dialer/command_line.h"

namespace {

// The list is taken by value, so putting the program name in front leaves the case tables
// untouched: {"friends.dir"} is passed on with a count of 2. No null pointer follows the last
// argument, so the parser has to stop at the count.
CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "telvanto");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

// A link or a number on its own is a number to look up; the directory stays the default one.
TEST(CommandLine, NumbersAndLinks) {
  // In each row exactly one of number and file is filled, so every case also checks that the other
  // field stays empty.
  struct Case {
    std::vector<const char*> args;
    std::string number, file;
  };
  // The scheme is dropped in either letter case, percent codes are decoded (%2B to +, %20 to a
  // blank), and ;ext= stays in the result while ;phone-context= does not. A lone "12" is still a
  // file name, and so is a number after "--". With two words the first is the file and the number
  // is ignored.
  const Case cases[] = {
      {{"tel:+49-30-1234567;ext=12"}, "+49-30-1234567;ext=12", ""},
      {{"tel:+49-30-1234567;phone-context=example.com"}, "+49-30-1234567", ""},
      {{"TEL:+1-617-555-0100"}, "+1-617-555-0100", ""},
      {{"callto:+4930123456"}, "+4930123456", ""},
      {{"callto://+4930123456"}, "+4930123456", ""},
      {{"tel:%2B49%2030%201234567"}, "+49 30 1234567", ""},
      {{"0301234567"}, "0301234567", ""},
      {{"+49 30 1234567"}, "+49 30 1234567", ""},
      {{"(617) 555-0100"}, "(617) 555-0100", ""},
      // Not a number: a file as before.
      {{"tel:friends"}, "", "tel:friends"},
      {{"12"}, "", "12"},
      {{"2024.dir"}, "", "2024.dir"},
      {{"--", "0301234567"}, "", "0301234567"},
      {{"friends.dir", "0301234567"}, "", "friends.dir"},
  };
  // args.back() labels a failure; it needs a non-empty list, which every row here has.
  for (const Case& c : cases) {
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, CommandAction::run) << c.args.back();
    EXPECT_EQ(line.number_link, c.number) << c.args.back();
    EXPECT_EQ(line.directory_file, c.file) << c.args.back();
  }
  // The link keeps its ";ext=12" form until it is turned into text; a number without an extension
  // comes back unchanged.
  EXPECT_EQ(number_link_as_text("+49-30-1234567;ext=12"), "+49-30-1234567 ext. 12");
  EXPECT_EQ(number_link_as_text("+49-30-1234567"), "+49-30-1234567");
}

TEST(CommandLine, ArgumentsAndOptions) {
  struct Case {
    std::vector<const char*> args;
    CommandAction action;
    std::string file;
  };
  // Of two options the first decides, so --version before --help gives version. Of several words
  // the first is the file and the rest are ignored. In the second "--" row the first one ends the
  // options and the next is itself the file name; in the last row a.dir already holds that place,
  // so --version has no effect.
  const Case cases[] = {
      {{}, CommandAction::run, ""},
      {{"friends.dir"}, CommandAction::run, "friends.dir"},
      {{"friends.dir", "extra", "more"}, CommandAction::run, "friends.dir"},
      {{"--help"}, CommandAction::help, ""},
      {{"--version"}, CommandAction::version, ""},
      {{"--version", "--help"}, CommandAction::version, ""},
      {{"friends.dir", "--help"}, CommandAction::help, "friends.dir"},
      // A word that is no option of ours stays what it always was: the file name.
      {{"--helpme"}, CommandAction::run, "--helpme"},
      {{"-h"}, CommandAction::run, "-h"},
      {{"-"}, CommandAction::run, "-"},
      // After "--" an option's name is a file name.
      {{"--", "--help"}, CommandAction::run, "--help"},
      {{"--", "--", "x"}, CommandAction::run, "--"},
      {{"a.dir", "--", "--version"}, CommandAction::run, "a.dir"},
  };
  for (const Case& c : cases) {
    // The first row has no arguments, so back() can't name the case; the whole list is joined for
    // the trace instead.
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.directory_file, c.file);
    EXPECT_EQ(line.error, "");
  }
}

TEST(CommandLine, ImportAndExportTakeTheirValue) {
  // A value may follow "=" or be the next argument, and "-" counts as a value, not as an option.
  // The word taken as a value must not also become the directory file: in the last row csv goes to
  // --export and friends.dir stays the file.
  const struct {
    std::vector<const char*> args;
    CommandAction action;
    std::string value, file;
  } cases[] = {
      {{"--import", "phone.vcf"}, CommandAction::import_contacts, "phone.vcf", ""},
      {{"--import=-"}, CommandAction::import_contacts, "-", ""},
      {{"--import", "-"}, CommandAction::import_contacts, "-", ""},
      {{"--export", "vcard"}, CommandAction::export_contacts, "vcard", ""},
      {{"--export=csv", "friends.dir"}, CommandAction::export_contacts, "csv", "friends.dir"},
      {{"friends.dir", "--export", "csv"}, CommandAction::export_contacts, "csv", "friends.dir"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, c.action) << c.args[0];
    EXPECT_EQ(line.option_value, c.value) << c.args[0];
    EXPECT_EQ(line.directory_file, c.file) << c.args[0];
  }
  // With nothing after --export there is no value to take, and the message names the option as
  // typed.
  EXPECT_EQ(parse({"--export"}).error, "option '--export' needs a value");
}

TEST(CommandLine, AValueGivenToAFlagIsAUsageError) {
  const CommandLine line = parse({"--help=yes"});
  EXPECT_EQ(line.action, CommandAction::usage_error);
  EXPECT_EQ(line.error, "option '--help' takes no value");
  // The capture has to start before the call that prints. The error text holds neither the program
  // name nor the hint; command_line_answer adds both and returns 2.
  testing::internal::CaptureStderr();
  EXPECT_EQ(command_line_answer(line), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "telvanto: option '--help' takes no value\nTry 'telvanto --help' for more information.\n");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  testing::internal::CaptureStdout();
  // The return value doubles as exit code: 0 after an answer was printed, 2 for a usage error, and
  // -1 when there is nothing to answer and the program should go on.
  EXPECT_EQ(command_line_answer(parse({"--version"})), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("telvanto ") + TELVANTO_VERSION + "\n");

  testing::internal::CaptureStdout();
  EXPECT_EQ(command_line_answer(parse({"--help"})), 0);
  const std::string help = testing::internal::GetCapturedStdout();
  // Only the first line and one option name are compared, so the help text can grow without
  // breaking the test.
  EXPECT_TRUE(help.starts_with("Usage: telvanto [FILE]\n")) << help;
  EXPECT_NE(help.find("--version"), std::string::npos) << help;

  EXPECT_EQ(command_line_answer(parse({"friends.dir"})), -1) << "the dialer runs";
}

TEST(ConfigCommandLine, OnlyHelpAndVersionAnswerBeforeTheProgramRuns) {
  struct Case {
    std::vector<const char*> args;
    int code;
    std::string printed_start;
  };
  // Plain words, unknown options and anything after "--" give -1. In the last row the word in
  // front is skipped and the first of the two options answers.
  const Case cases[] = {
      {{}, -1, ""},
      {{"anything", "else"}, -1, ""},
      {{"--helpme"}, -1, ""},
      {{"--", "--help"}, -1, ""},
      {{"--help"}, 0, "Usage: tvconfig\n"},
      {{"extra", "--version", "--help"}, 0, std::string("tvconfig ") + TELVANTO_VERSION + "\n"},
  };
  for (const Case& c : cases) {
    // The cases are const, so the program name goes into a copy.
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "tvconfig");
    testing::internal::CaptureStdout();
    EXPECT_EQ(config_command_line_answer(static_cast<int>(args.size()), args.data()), c.code);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printed.starts_with(c.printed_start)) << printed;
    // Any text starts with an empty string, so the check above proves nothing for the -1 rows;
    // this one makes sure they print nothing.
    if (c.code < 0) {
      EXPECT_EQ(printed, "");
    }
  }
}

}  // namespace
