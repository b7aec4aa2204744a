/*
 * Turns the argument list (argv without the program name) into one Invocation. When the first
 * argument is "compare", parseCompare reads that command's paths and options. Otherwise a scan for
 * help or version flags picks one of those, and anything else opens the app. Every refusal is a
 * message ending with kSeeHelp, and helpText supplies the usage text that kSeeHelp points to.
 */
#include "cli/arguments.h"

namespace quillo::cli {

namespace {

constexpr const char* kSeeHelp = "（quillo --help 查看用法）";

// Scanning starts at index 1 to skip "compare". An argument counts as a path once "--" has been
// seen, or when it is empty, lacks a leading '-', or is exactly "-". For example,
// ["compare","a","-","--","--x"] gives the paths a, - and --x.
Result<Invocation> parseCompare(const std::vector<std::string>& args) {
  CompareRequest request;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      request.paths.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--ignore-whitespace") {
      request.ignoreSpace = true;
    } else if (arg == "--ignore-case") {
      request.ignoreCase = true;
    } else if (arg == "--report" || arg.rfind("--report=", 0) == 0) {
      std::string value;
      if (arg == "--report") {
        if (i + 1 >= args.size()) return fail(std::string("--report 需要一个文件名") + kSeeHelp);
        value = args[++i];
      } else {
        value = arg.substr(std::string("--report=").size());
      }
      if (value.empty()) return fail(std::string("--report 需要一个文件名") + kSeeHelp);
      request.report = value;
    } else {
      return fail("未知选项：" + arg + kSeeHelp);
    }
  }
  // Only the lower bound is checked here; more than five paths are refused by compareFiles'
  // selection check.
  if (request.paths.size() < 2) {
    return fail(std::string("compare 需要两到五个文件") + kSeeHelp);
  }
  return Invocation{std::move(request)};
}

}  // namespace

Result<Invocation> parseArguments(const std::vector<std::string>& args) {
  // Only a leading "compare" selects the headless comparison. Under it, --help is an unknown
  // option and fails.
  if (!args.empty() && args[0] == "compare") return parseCompare(args);
  // Help and version win wherever they stand before "--", as in most programs.
  for (const auto& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return Invocation{ShowHelp{}};
    if (arg == "--version" || arg == "-V") return Invocation{ShowVersion{}};
  }
  return Invocation{OpenApp{}};
}

std::string helpText() {
  return R"(用法：
  quillo [路径…]
      打开窗口。给出两到五个文件（或两个文件夹）时，按给出的顺序放入并直接比较，
      与拖入首页相同。程序已在运行时在其中新开一个窗口；命令等到该窗口关闭才返回。
  quillo compare 左 右 [更多…] [选项]
      不打开任何窗口，比较两到五个文件，输出审阅报告（所有改动均未标记）。
  quillo --help | --version

compare 的选项：
  --report 文件          写入报告文件（原子写入）：
                           .md    Markdown 报告
                           .html  HTML 报告（浅色主题）
                           .json  比较结果本身：两个文本或 Word 文档为逐行比较（rows、
                                  changes），三到五个为总览（baseId、rows……）；表格为
                                  逐表比较（name、status、changes、rows……）；图片为
                                  像素统计（width、height、changedPixels、diffPercent）；
                                  PDF 和演示文稿为逐页比较（pages、changes……）
                         不给出时，把 Markdown 报告写到标准输出。
  --ignore-whitespace    忽略空白差异（两个版本的比较；三个以上版本的总览总是精确比较）
  --ignore-case          忽略大小写差异（同上）

表格按“智能表格”视图逐格比较；图片逐像素比较（报告不含逐条改动）。
PDF 和演示文稿逐页配对并比较正文（报告按“原件对照”视图列出改动的页），
不做外观核对：页面像素比较只在应用中进行。
三到五个版本的总览只用于文本和 Word 文档，其他类型一次比较两个版本。
  --                     其后的参数都是文件

退出状态：0 表示版本相同，1 表示有差异，2 表示出错（文件缺失或无法比较、
用法错误；出错时说明写到标准错误，不写报告）。

用作 git difftool：
  git config difftool.quillo.cmd 'quillo "$LOCAL" "$REMOTE"'
  git difftool --tool=quillo
)";
}

}  // namespace quillo::cli
