// The runners of table indices 1 x kRunnersPerUnit on (see CCpuRunners.h).
#include "CCpuRunners.h"

const CCpu::RunnerUnit CCpu::kRunnerUnit1 =
    MakeRunnerUnit<1 * kRunnersPerUnit>(std::make_index_sequence<kRunnersPerUnit>());
