// kobic [input [output]]: writes the KOBIC stream of the input (encoder/kobic_run.h),
// with a worker for each core the process may use, up to four.
#include "encoder/encode_workers.h"
#include "encoder/kobic_run.h"

int main(int argc, char** argv) { kobic::run_kobic(argc, argv, kobic::worker_count()); }
