"""scripts/test-batches: two test files share a unity batch only when neither
can see the other's names there. Each case writes small files to a fresh
folder and asks the script for their batches."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "test-batches")
CTAGS = os.environ.get("KV_CTAGS", "ctags")

TESTS = '\nTEST(S{n}, T) {{ EXPECT_TRUE(true); }}\n'

# (what the case shows, files, whether a_test.cpp and b_test.cpp may share a batch)
CASES = [
    ("helpers with different names", {
        "a_test.cpp": "namespace { int umHelper() { return 1; } }" + TESTS.format(n=1),
        "b_test.cpp": "namespace { int outroHelper() { return 2; } }" + TESTS.format(n=2),
    }, True),
    ("one helper name in both files", {
        "a_test.cpp": "namespace { int texto() { return 1; } }" + TESTS.format(n=1),
        "b_test.cpp": "namespace { int texto() { return 2; } }" + TESTS.format(n=2),
    }, False),
    # The quiet clash: an overload that the other file's call could prefer.
    ("overloads of one name", {
        "a_test.cpp": "namespace { int texto(int) { return 1; } }" + TESTS.format(n=1),
        "b_test.cpp": "namespace { int texto(double) { return 2; } }" + TESTS.format(n=2),
    }, False),
    ("fixtures of one name", {
        "a_test.cpp": "namespace { struct Tela : ::testing::Test {}; }" + TESTS.format(n=1),
        "b_test.cpp": "namespace { class Tela : public ::testing::Test {}; }" + TESTS.format(n=2),
    }, False),
    ("an enumerator of one and a constant of the other", {
        "a_test.cpp": "namespace { enum Modo { Lento, Rapido }; }" + TESTS.format(n=1),
        "b_test.cpp": "namespace { const int Lento = 3; }" + TESTS.format(n=2),
    }, False),
    ("a macro of one file that the other uses as a word", {
        "a_test.cpp": "#define LIMITE 10\nnamespace { int a() { return LIMITE; } }" + TESTS.format(n=1),
        "b_test.cpp": "namespace { int LIMITE() { return 2; } }" + TESTS.format(n=2),
    }, False),
    ("a macro the other file never names", {
        "a_test.cpp": "#define LIMITE 10\nnamespace { int a() { return LIMITE; } }" + TESTS.format(n=1),
        "b_test.cpp": "namespace { int b() { return 2; } }" + TESTS.format(n=2),
    }, True),
    ("the same using-declaration in both", {
        "kv.h": "#pragma once\nnamespace kv { struct Decimal {}; }\n",
        "a_test.cpp": '#include "kv.h"\nusing kv::Decimal;\nnamespace { Decimal a; }' + TESTS.format(n=1),
        "b_test.cpp": '#include "kv.h"\nusing kv::Decimal;\nnamespace { Decimal b; }' + TESTS.format(n=2),
    }, True),
    # After a's directive, b's unqualified call would also find kv::abre.
    ("a directive that reaches a name the other file calls", {
        "kv.h": "#pragma once\nnamespace kv { int abre(long); }\n",
        "a_test.cpp": '#include "kv.h"\nusing namespace kv;' + TESTS.format(n=1),
        "b_test.cpp": '#include "kv.h"\nnamespace { int abre(int) { return 0; } int x = abre(1); }' + TESTS.format(n=2),
    }, False),
    ("a directive whose names the other file never calls bare", {
        "kv.h": "#pragma once\nnamespace kv { int abre(long); }\n",
        "a_test.cpp": '#include "kv.h"\nusing namespace kv;' + TESTS.format(n=1),
        "b_test.cpp": '#include "kv.h"\nnamespace { int x = kv::abre(1); }' + TESTS.format(n=2),
    }, True),
    # In the batch, b's call would also see the header that only a includes.
    ("a header only the other file includes declares the name", {
        "apoio.h": "#pragma once\nint total(long);\n",
        "a_test.cpp": '#include "apoio.h"\nnamespace { int y = total(1); }' + TESTS.format(n=1),
        "b_test.cpp": "namespace { int total(int) { return 0; } }" + TESTS.format(n=2),
    }, False),
    ("a header both files include", {
        "apoio.h": "#pragma once\nint total(long);\n",
        "a_test.cpp": '#include "apoio.h"\nnamespace { int y = total(1); }' + TESTS.format(n=1),
        "b_test.cpp": '#include "apoio.h"\nnamespace { int z = total(2); }' + TESTS.format(n=2),
    }, True),
    # Two headers, each reached by one file only, that give one name two types.
    ("headers of each file that define one type", {
        "janela.h": "#pragma once\n#include <functional>\nusing Evento = std::function<void(int)>;\n",
        "fiscal.h": "#pragma once\n#include <functional>\nusing Evento = std::function<void(long)>;\n",
        "a_test.cpp": '#include "janela.h"\nnamespace { int a() { return 1; } }' + TESTS.format(n=1),
        "b_test.cpp": '#include "fiscal.h"\nnamespace { int b() { return 2; } }' + TESTS.format(n=2),
    }, False),
    ("one macro with one text in both files", {
        "a_test.cpp": "#define LIMITE 10\nnamespace { int a() { return LIMITE; } }" + TESTS.format(n=1),
        "b_test.cpp": "#define LIMITE 10\nnamespace { int b() { return LIMITE; } }" + TESTS.format(n=2),
    }, True),
    ("one macro with two texts", {
        "a_test.cpp": "#define LIMITE 10\nnamespace { int a() { return LIMITE; } }" + TESTS.format(n=1),
        "b_test.cpp": "#define LIMITE 20\nnamespace { int b() { return LIMITE; } }" + TESTS.format(n=2),
    }, False),
    # Inside namespace kv the directive of a reaches b's bare call in kv too.
    ("a directive inside a namespace the other file opens", {
        "fmt.h": "#pragma once\nnamespace fmt { int abre(long); }\n",
        "a_test.cpp": '#include "fmt.h"\nnamespace kv { using namespace fmt; }' + TESTS.format(n=1),
        "b_test.cpp": '#include "fmt.h"\nnamespace kv { int abre(int); int x = abre(1); }' + TESTS.format(n=2),
    }, False),
    # A header read under a macro of the file reads plainly once an earlier
    # file of the batch included it.
    ("a header included under a macro of the file", {
        "evento.h": "#pragma once\nusing Evento = int;\n",
        "a_test.cpp": '#define Evento EventoFiscal\n#include "evento.h"\n#undef Evento\n'
                      "namespace { int a() { return 1; } }" + TESTS.format(n=1),
        "b_test.cpp": '#include "evento.h"\nnamespace { int b() { return 2; } }' + TESTS.format(n=2),
    }, False),
    # Its moc file is included by the file itself, so it stays on its own.
    ("a file with a meta-object", {
        "a_test.cpp": "namespace { class Alvo : public QObject { Q_OBJECT }; }" + TESTS.format(n=1)
                      + '#include "a_test.moc"\n',
        "b_test.cpp": "namespace { int b() { return 2; } }" + TESTS.format(n=2),
    }, False),
]


def batches(folder, files, size=8):
    run = subprocess.run([sys.executable, SCRIPT, "--root", folder, "--size", str(size), "--ctags", CTAGS]
                         + [os.path.join(folder, f) for f in files],
                         capture_output=True, text=True, check=True)
    result = {}
    for line in run.stdout.splitlines():
        path, batch = line.split("\t")
        result[os.path.basename(path)] = batch
    return result


def write(folder, files):
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)


class LotesTeste(unittest.TestCase):
    def test_two_files_share_a_batch_only_when_they_cannot_meet(self):
        for what, files, together in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                write(folder, files)
                b = batches(folder, ["a_test.cpp", "b_test.cpp"])
                self.assertEqual(set(b), {"a_test.cpp", "b_test.cpp"})
                shared = b["a_test.cpp"] == b["b_test.cpp"] and b["a_test.cpp"] != "-"
                self.assertEqual(shared, together, what)

    def test_batches_keep_to_their_size_and_every_file_is_placed_once(self):
        with tempfile.TemporaryDirectory() as folder:
            names = [f"f{i}_test.cpp" for i in range(7)]
            write(folder, {n: f"namespace {{ int h{i}() {{ return {i}; }} }}" + TESTS.format(n=i)
                           for i, n in enumerate(names)})
            b = batches(folder, names, size=3)
            self.assertEqual(sorted(b), sorted(names))
            sizes = {}
            for batch in b.values():
                sizes[batch] = sizes.get(batch, 0) + 1
            self.assertEqual(sorted(sizes.values()), [1, 3, 3])


if __name__ == "__main__":
    unittest.main()
