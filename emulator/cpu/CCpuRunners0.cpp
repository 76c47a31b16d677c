// The runners of table indices 0 x kRunnersPerUnit on (see CCpuRunners.h).
#include "CCpuRunners.h"

const CCpu::RunnerUnit CCpu::kRunnerUnit0 =
    MakeRunnerUnit<0 * kRunnersPerUnit>(std::make_index_sequence<kRunnersPerUnit>());
