// The window system's own texts (dialog buttons, file dialogs, edit menus, its questions) in the
// desktop's language, as the system's dialogs follow the language of a Windows desktop.
#pragma once

// Loads the window system's translation for the user's messages language and installs it for
// the rest of the run; true when one is installed (the built-in texts are English). Called once the
// application object exists and before the first window; a second call changes nothing.
bool LoadSystemTranslations();
