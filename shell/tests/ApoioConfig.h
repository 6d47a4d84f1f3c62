#pragma once
// The database and session of the configuration, rights and partner-save
// tests: those of the session routines' tests (ana, 101, in company 10, on
// `vuzov` with the transaction controller).

#include "core/tests/ApoioSessao.h"

namespace kv::test {

using BaseConfigTest = SessaoTest;

} // namespace kv::test
