// The program's start-up and its end, in one place for main and the window
// tests: a test meets every dialog hook, cursor and setting the program
// has, and can never pass on wiring the program lacks.
#pragma once

class IPlatform;

// Before the application object is made: the FPU's masks, and what the
// windows need of the application object.
void PrepareApplication();

// After it: the program's name and version, the settings folders and file,
// the number formats of the user's locale, the platform (the desktop's in
// the program, a scripted one in the tests), every dialog hook of the
// libraries, the views' cursors, the default formats and shading colours.
void StartProgram(IPlatform& Platform);

// The widget library's dialog in every hook through which model code asks
// the user; StartProgram calls it.
void InstallDialogHooks();
// Every hook emptied again: model code then answers as a dialog nobody
// answers would, committing to nothing.
void UninstallDialogHooks();

// The reverse of StartProgram once the window has gone: the default formats
// and shading colours written back (a failure is shown), the hooks emptied,
// the platform and the folders let go.
void EndProgram();
