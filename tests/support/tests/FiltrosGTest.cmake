# The filters of kv_gtest_filters over small test files: suites of one file,
# a fixture several files share, parameterized and typed suites with their
# instantiation prefixes, a test spread over lines, and a file without tests.
#   cmake -DKV_CMAKE_DIR=<source>/cmake -DKV_WORK=<scratch folder> -P FiltrosGTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${KV_CMAKE_DIR}/GTestFilters.cmake)

file(REMOVE_RECURSE ${KV_WORK})
file(WRITE ${KV_WORK}/A_test.cpp "
TEST(Solo, Um) {}
TEST_F(Comum, A) {}
TEST(Solo, Dois) {}
")
file(WRITE ${KV_WORK}/B_test.cpp "
TEST_F(Comum, B) {}
TEST_P(Param, P) {}
INSTANTIATE_TEST_SUITE_P(Perfis, Param, ::testing::Values(1, 2));
MY_TEST(Falso, Nao) {}
")
file(WRITE ${KV_WORK}/C_test.cpp "// helpers only\nint x;\n")
file(WRITE ${KV_WORK}/D_test.cpp "
TYPED_TEST_SUITE(Tipada, Tipos);
TYPED_TEST(Tipada, T) {}
TYPED_TEST_SUITE_P(TipadaP);
TYPED_TEST_P(TipadaP, Q) {}
REGISTER_TYPED_TEST_SUITE_P(TipadaP, Q);
INSTANTIATE_TYPED_TEST_SUITE_P(Int, TipadaP, int);
TEST_F(
    Multi,
    Linha) {}
TEST_P(SemPrefixo, S) {}
INSTANTIATE_TEST_SUITE_P(, SemPrefixo, ::testing::Values(1));
")

kv_gtest_filters(filters ${KV_WORK}/A_test.cpp ${KV_WORK}/B_test.cpp ${KV_WORK}/C_test.cpp ${KV_WORK}/D_test.cpp)
set(expected
  "Solo.*:Comum.A"
  "Comum.B:Perfis/Param.*"
  "-*"
  "Tipada/*.*:Int/TipadaP/*.*:Multi.*:SemPrefixo.*")
foreach(got want IN ZIP_LISTS filters expected)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "filter \"${got}\", expected \"${want}\"")
  endif()
endforeach()
file(REMOVE_RECURSE ${KV_WORK})
