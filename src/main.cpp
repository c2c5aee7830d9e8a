// Zolbarix for PC: read the command line, make the application, create the window object, run
// the loop.
#include <cstdio>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "platform/Platform.h"
#include "shell/Options.h"
#include "shell/uMain.h"

namespace {

int RunGame(const TOptions& /*options*/, const char* programPath) {
  TApplication app(CreateWindowBackend(), programPath);
  bool failed = false;
  {
    TForm1 form(app);
    // After a start-up error has been shown the program ends instead of failing every frame.
    if (!form.StartupFailed) {
      if (app.ShowMainForm(WindowCaption)) {
        app.Run();
      } else {
        failed = true;
      }
    }
    failed = failed || form.StartupFailed;
  }
  app.CloseMainForm();
  return failed ? ExitFailed : ExitOk;
}

// The level editor in the game's window; nothing of it runs without --edit.
int RunEditor(const TOptions& options, const char* programPath) {
  TApplication app(CreateWindowBackend(), programPath);
  bool failed = false;
  {
    TEditor editor(app, options.EditFile);
    if (!editor.Failed()) {
      if (app.ShowMainForm(EditorCaption)) {
        app.Run();
        editor.Finish();
      } else {
        failed = true;
      }
    }
    failed = failed || editor.Failed();
  }
  app.CloseMainForm();
  return failed ? ExitFailed : ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  const char* programPath = argv[0] ? argv[0] : "zolbarix";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  TOptions options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    std::fprintf(stderr, "zolbarix: %s\nTry 'zolbarix --help' for more information.\n", error.c_str());
    return ExitUsage;
  }
  if (options.Help) {
    std::fputs(UsageText().c_str(), stdout);
    return ExitOk;
  }
  if (options.Version) {
    std::fputs(VersionText().c_str(), stdout);
    return ExitOk;
  }
  if (options.Edit) return RunEditor(options, programPath);
  return RunGame(options, programPath);
}
