// Zolbarix for PC: make the application, create the window object, run the loop.
#include <cstdio>

#include "platform/Platform.h"
#include "shell/uMain.h"

int main(int /*argc*/, char** argv) {
  TApplication app(CreateWindowBackend(), argv[0] ? argv[0] : "zolbarix");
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
  return failed ? 1 : 0;
}
