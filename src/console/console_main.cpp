// karvelt-console [--seed N] [--threads N] [--tie-threshold T] [SCRIPT]
// karvelt-console run NETWORK MODEL [options]
// karvelt-console merge A.json B.json ... [--json OUT]
#include "pipeline/run_pipeline.h"

int main(int argc, char** argv) { return karvelt::ConsoleMain(argc, argv); }
