// The runners of table indices 3 x kRunnersPerUnit on (see CCpuRunners.h).
#include "CCpuRunners.h"

const CCpu::RunnerUnit CCpu::kRunnerUnit3 =
    MakeRunnerUnit<3 * kRunnersPerUnit>(std::make_index_sequence<kRunnersPerUnit>());
