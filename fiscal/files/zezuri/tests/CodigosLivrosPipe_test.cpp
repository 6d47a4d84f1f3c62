// Both pipe books (the electronic fiscal book, plain and TARE, and the book
// of the accounting environment) write their codes of fixed digits (CEP,
// IBGE codes, item codes) as the fixed-width files do: a code longer than its
// digits stops the run naming the record, the document and the field, and
// no file is left.
#include "fiscal/files/lfe/GeradorLFE.h"
#include "fiscal/files/zezuri/GeradorZezuri.h"

#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "tests/support/RelogioServidor.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// LFETARE is the LFE generator with its tare option set.
enum class Livro { LFE, LFETARE, Zezuri };

// Company 1 in the Distrito Federal; January 2024 holds one sale to
// participant 9 of product 1234567 in its packaging 5010, whose TARE item
// code (product and packaging) has eleven digits.
struct CodigosLivrosPipe : kv::test::BancoConectado, ::testing::Test {
    // Seeds one company, participant 9 with the formatted CEP "70.000-100", and invoice 100 with a
    // single item, so that the month as seeded writes cleanly.
    CodigosLivrosPipe()
    {
        vuzov = &db;
        CodigoEmpresa = 1;
        // Points the program folder at a temporary directory for the test's lifetime; the
        // destructor clears it.
        kv::DefinePastaPrograma(programa.path());
        // Pins the server clock after the period, so anything that reads it sees the same moment
        // on every run.
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-02-05 09:00:00-03"));
        tdb.exec("insert into mun (muncod, mundes, munufsigla, muncodibge) values (9201, 'BRASILIA', 'DF', 5300108)");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parpaiscod, parcep, parrua, parbai, "
                 "parfone, parfax) values "
                 "(1, 'KELVORA DISTRIBUIDORA LTDA', '12345678000195', '0744455500199', 9201, 1058, '70040010', "
                 "'SCS QUADRA 2', 'ASA SUL', '', ''), "
                 "(9, 'MERCADO CENTRAL LTDA', '11222333000181', '0755566600144', 9201, 1058, '70.000-100', "
                 "'QUADRA 9', 'GUARA', '', '')");
        tdb.exec("insert into emp (empparcod, empregtribcod) values (1, 1)");
        tdb.exec("insert into cli (cliparcod, climuncodent) values (9, 9201)");
        // on conflict do nothing lets the insert pass if CFOP 5102 already exists.
        tdb.exec("insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA DE MERCADORIA') "
                 "on conflict do nothing");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC')");
        tdb.exec("insert into plpg (plpgcod, plpgdes, plpgpzmedio) values (1, '30 DIAS', 30)");
        tdb.exec("insert into pv (pvcod, pvempparcod, pvplpgcod) values (500, 1, 1)");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'BOA MESA')");
        tdb.exec("insert into seg (segcod, segdes) values (1, 'MERCEARIA')");
        tdb.exec("insert into sseg (ssegcod, ssegdes) values (5010, 'FARDO')");
        tdb.exec("insert into app (appcod, appdes) values (1, 'REVENDA')");
        tdb.exec("insert into gt (gtcod, gtcstcod, gtaliqicms) values (1, '000', 12)");
        tdb.exec("insert into pro (procod, prodes, proncm, promarcascod, prosegcod) values "
                 "(1234567, 'ARROZ TIPO 1 5KG', '10063021', 1, 1)");
        tdb.exec("insert into est (estprocod, estempparcod, estgenero, estgtcode, estappcod, estcstpiscofinscod) "
                 "values (1234567, 1, '10', 1, 1, '01')");
        tdb.exec("insert into uve (uvecod, uveprocod, uveun, uvedes, uvetipo, uvemult) values "
                 "(5010, 1234567, 'FD', 'FARDO', 'P', 1)");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfmodelo, nfopnfcod, nfsta, nfespecie, "
                 "nfcadhorario, nfdtemi, nfdtsai, nfpvcod, nftipofrete, nfvlpro, nfvloutrasdesp, nfvldesc, nfvlfrete, "
                 "nfvlseguro, nfvicms) values "
                 "(100, 1, 9, 1001, '1', '55', 2, 'NO', 'NF', '2024-01-05 10:00', '2024-01-05', '2024-01-05', 500, "
                 "'C', 100, 0, 0, 0, 0, 12)");
        tdb.exec("insert into nfe (nfenfcod, nfechave) values (100, '53240112345678000195550010000010011000001001')");
        // Five units at 20 give 100; a base of 100 at 12% gives an ICMS of 12, which matches the
        // invoice's nfvicms.
        tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiuvemult, nficfopcod, nficstcod, "
                 "nfiqtde, nfivlunit, nfivl, nfivldesc, nfibcicms, nfialiqicms, nfivlicms, nfibcicmsst, "
                 "nfialiqicmsst, nfivlicmsst, nfialiqipi, nfivlipi, nfivlisento, nfivloutros, nfivlfrete, "
                 "nfivlseguro, nfiitem) values "
                 "(100, 1, 1234567, 5010, 1, 5102, '000', 5, 20, 100, 0, 100, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, '1')");
    }
    // Restores the globals so later tests do not see this fixture's database or folder.
    ~CodigosLivrosPipe() override
    {
        kv::DefinePastaPrograma(QString());
        CodigoEmpresa = 0;
        vuzov = nullptr;
    }

    // Runs the book into the folder; any CFOP question is answered yes.
    bool Gera(Livro livro, const QString &pasta, QStringList &progresso) const
    {
        // A generic lambda lets the same wiring serve both generator types. Every CFOP question is
        // answered yes, and the progress lines are appended to the caller's list.
        auto roda = [&](auto &g) {
            g.Confirma = [](const QString &) { return true; };
            g.Progresso = [&progresso](const QString &linha) { progresso << linha; };
            return g.Executa();
        };
        if (livro == Livro::Zezuri) {
            kv::fiscal::OpcoesZezuri o;
            o.empresa = 1;
            o.dtInicio = QDate(2024, 1, 1);
            o.dtFim = QDate(2024, 1, 31);
            o.pasta = pasta;
            kv::fiscal::GeradorZezuri g(o);
            return roda(g);
        }
        kv::fiscal::OpcoesLFE o;
        o.empresa = 1;
        o.dtInicio = QDate(2024, 1, 1);
        o.dtFim = QDate(2024, 1, 31);
        o.tare = livro == Livro::LFETARE;
        o.pasta = pasta;
        kv::fiscal::GeradorLFE g(o);
        return roda(g);
    }

    QTemporaryDir programa;
};

TEST_F(CodigosLivrosPipe, ACodeLongerThanItsDigitsStopsTheBookNamingRecordDocumentAndFieldAndLeavesNoFile)
{
    // The month as it stands fits both plain books.
    for (Livro livro : {Livro::LFE, Livro::Zezuri}) {
        // Each book gets its own empty folder, so the check on the last line reads only that run.
        QTemporaryDir pasta;
        QStringList progresso;
        ASSERT_TRUE(Gera(livro, pasta.path(), progresso));
        EXPECT_EQ(progresso.last(), "Arquivo gerado com sucesso.");
    }

    // Each case damages one value, expects the exact message, and then restores the value so the
    // next case starts from the clean month.
    struct Caso {
        Livro livro;
        const char *estraga, *conserta, *mensagem;
    } const casos[] = {
        {Livro::LFE, "update par set parcep = '70000-1001' where parcod = 9",
         "update par set parcep = '70.000-100' where parcod = 9",
         "Registro 0175, participante 9, campo \"CEP\": o valor \"70000-1001\" não cabe em 8 posições."},
        {Livro::LFETARE, "", "",
         "Registro 0200, produto 1234567 embalagem 5010, campo \"Código do Item\": o valor \"12345675010\" não cabe "
         "em 10 posições."},
        {Livro::Zezuri, "update par set parcep = '7000010012' where parcod = 9",
         "update par set parcep = '70.000-100' where parcod = 9",
         "Registro 0175, participante 9, campo \"CEP\": o valor \"7000010012\" não cabe em 8 posições."},
        {Livro::Zezuri, "update pais set paiscodibge = 105899 where paiscod = 1058",
         "update pais set paiscodibge = 1058 where paiscod = 1058",
         "Registro 0150, participante 9, campo \"Código do País\": o valor \"105899\" não cabe em 5 posições."},
        {Livro::Zezuri, "update mun set muncodibge = 53001080 where muncod = 9201",
         "update mun set muncodibge = 5300108 where muncod = 9201",
         "Registro 0150, participante 9, campo \"Código do Município\": o valor \"53001080\" não cabe em 7 "
         "posições."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // An empty statement runs the month as seeded. That is the TARE case: product 1234567
        // followed by packaging 5010 already gives eleven digits, and the field takes ten.
        if (*c.estraga)
            tdb.exec(c.estraga);
        QTemporaryDir pasta;
        QStringList progresso;
        try {
            // If the run returns without raising, the case fails whatever the return value was.
            Gera(c.livro, pasta.path(), progresso);
            ADD_FAILURE() << "the book was written";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        // Collected progress must never include the success line, even though the failure is
        // raised partway through.
        EXPECT_FALSE(progresso.contains("Arquivo gerado com sucesso."));
        // Hidden files are listed too, so no partial or temporary file escapes the check.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (*c.conserta)
            tdb.exec(c.conserta);
    }
}

} // namespace
