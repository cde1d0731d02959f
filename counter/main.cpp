#include "counterwindow.h"
#include "qt/application.h"

int main(int argc, char *argv[]) { return form::runProgram<counter::CounterWindow>(argc, argv, "Tallyo"); }
