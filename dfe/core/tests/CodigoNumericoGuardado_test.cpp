#include "dfe/core/CodigoNumericoGuardado.h"

#include "dfe/core/ChaveAcesso.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A document table of the smallest kind: its number, its kept code and the
// key stored for it.
constexpr kv::GuardaCodigoNumerico GuardaDoc{
    "documento", "select doccodigo as codigo, coalesce(docchave, '') as chave from docteste where doccod = :0",
    "update docteste set doccodigo = :0 where doccod = :1 and doccodigo is null"};

// The codes the generator offers, in turn; what it offered is counted.
struct SorteioRoteirizado
{
    explicit SorteioRoteirizado(std::vector<int> codigos)
        : roteiro(std::move(codigos)),
          anterior(kv::trocarGeradorCodigoNumerico([this] { return roteiro[std::size_t(oferecidos++) % roteiro.size()]; }))
    {
    }
    ~SorteioRoteirizado() { kv::trocarGeradorCodigoNumerico(anterior); }
    std::vector<int> roteiro;
    int oferecidos = 0;
    kv::GeradorCodigoNumerico anterior;
};

class CodigoGuardado : public ::testing::Test
{
protected:
    CodigoGuardado()
    {
        tdb.exec("create table docteste (doccod integer primary key, docnum integer, doccodigo integer, docchave text)");
        banco.SetConnectionString(tdb.conninfo());
        banco.Open();
    }

    QString guardado(int doc) const
    {
        return tdb.scalar(
            QStringLiteral("select coalesce(doccodigo::text, 'null') from docteste where doccod = %1").arg(doc));
    }

    kv::test::TestDatabase tdb;
    TDatabase banco;
};

// What the document holds decides where its code comes from; the code found
// is kept and is what every later assembly gets.
TEST_F(CodigoGuardado, KeptCodeStoredKeyOrADrawOfAnAcceptedCode)
{
    struct Caso {
        const char *nome;
        const char *linha; // doccodigo, docchave
        int esperado;
        int sorteios;
    };
    // The generator offers, in turn, the number, a refused code and then
    // 24681357.
    const Caso casos[] = {
        {"a code kept stays, whatever a key says", "4455667, '35260311222333000181550010000005011000005012'",
         4455667, 0},
        {"a stored key gives its code, even one the number", "null, 'NFe35260311222333000181550010000005011000005012'",
         501, 0},
        {"a stored key of digits only", "null, '35260311222333000181550010000005011987654325'", 98765432, 0},
        {"no key: a draw, never the number nor a refused code", "null, null", 24681357, 3},
        {"a blank key", "null, ''", 24681357, 3},
        {"a key that is not whole", "null, 'NFe3526031122233300018155'", 24681357, 3},
        {"a key with code zero could not be made again", "null, '35260311222333000181550010000005011000000002'",
         24681357, 3},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(QStringLiteral("delete from docteste; insert into docteste values (7, 501, %1)").arg(QLatin1String(c.linha)));
        SorteioRoteirizado sorteio({501, 12345678, 24681357});
        EXPECT_EQ(kv::codigoNumericoGuardado(&banco, GuardaDoc, 7, 501), c.esperado);
        EXPECT_EQ(sorteio.oferecidos, c.sorteios);
        EXPECT_EQ(guardado(7), QString::number(c.esperado));
        // Assembled again: the same code, nothing drawn.
        EXPECT_EQ(kv::codigoNumericoGuardado(&banco, GuardaDoc, 7, 501), c.esperado);
        EXPECT_EQ(sorteio.oferecidos, c.sorteios);
    }
}

TEST_F(CodigoGuardado, ADocumentThatIsNotThereIsNamedAndNothingIsDrawn)
{
    SorteioRoteirizado sorteio({24681357});
    try {
        kv::codigoNumericoGuardado(&banco, GuardaDoc, 8, 1);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(),
                  "Documento não encontrado (documento de código 8): a chave de acesso não pode ser montada.");
    }
    EXPECT_EQ(sorteio.oferecidos, 0);
}

// Two workstations assemble the same document at once: the other one has
// kept its code and not committed yet. Once it commits, this one takes its
// code; once it rolls back, this one keeps its own.
TEST_F(CodigoGuardado, TwoWorkstationsAssemblingOneDocumentGetOneCode)
{
    for (const bool confirma : {true, false}) {
        SCOPED_TRACE(confirma ? "the other commits" : "the other rolls back");
        tdb.exec("delete from docteste; insert into docteste values (7, 501, null, null)");
        TDatabase outra;
        outra.SetConnectionString(tdb.conninfo());
        outra.Open();
        outra.StartTransaction();
        {
            SorteioRoteirizado sorteio({11223344});
            ASSERT_EQ(kv::codigoNumericoGuardado(&outra, GuardaDoc, 7, 501), 11223344);
        }
        std::thread termina([&] {
            kv::test::waitForLockWaiter(tdb);
            confirma ? outra.Commit() : outra.Rollback();
        });
        SorteioRoteirizado sorteio({55667788});
        const int codigo = kv::codigoNumericoGuardado(&banco, GuardaDoc, 7, 501);
        termina.join();
        const int esperado = confirma ? 11223344 : 55667788;
        EXPECT_EQ(codigo, esperado);
        EXPECT_EQ(guardado(7), QString::number(esperado));
    }
}

} // namespace
