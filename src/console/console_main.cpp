// karvelt-console [--seed N] [--threads N] [--tie-threshold T] [SCRIPT]
// karvelt-console run NETWORK MODEL [options]
// karvelt-console merge A.json B.json ... [--json OUT]
// karvelt-console convert IN OUT [--weight NAME]
#include "pipeline/run_pipeline.h"

#ifdef KARVELT_WITH_PICTURE
#include "picture/picture_file.h"
#endif

int main(int argc, char** argv) {
#ifdef KARVELT_WITH_PICTURE
  karvelt::SetPictureWriter(karvelt::WritePictureFile);
  karvelt::SetSizedPictureWriter(karvelt::WriteSizedPictureFile);
  karvelt::SetKPlotWriter(karvelt::WriteKPlotFile);
#endif
  return karvelt::ConsoleMain(argc, argv);
}
