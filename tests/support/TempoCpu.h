#pragma once
// The process's CPU time (user and system), for the benchmarks that show a
// wait sleeps instead of spinning: CPU over wall time stays near 0 for a
// sleeping wait and near 1 for a busy one.

#include <sys/resource.h>

namespace kv::test {

inline double CpuSegundosProcesso()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec)
           + static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

} // namespace kv::test
