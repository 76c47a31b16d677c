// The runners of table indices 2 x kRunnersPerUnit on (see CCpuRunners.h).
#include "CCpuRunners.h"

const CCpu::RunnerUnit CCpu::kRunnerUnit2 =
    MakeRunnerUnit<2 * kRunnersPerUnit>(std::make_index_sequence<kRunnersPerUnit>());
