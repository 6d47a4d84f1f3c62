// The partners file of the Prosoft environment: a fixture period equals the
// golden file byte for byte (a customer's three invoices as three identical
// lines from its delivery address, a person supplier, the postal codes, the
// municipality without IBGE code, a name cut to its column), the invoices of
// other operations left out, the desktop's "open" service asked with the
// path, a failure reported, and the help's address.
#include "fiscal/files/prosoft/ArquivoTerceiros.h"
#include "fiscal/files/prosoft/TFormProSoft.h"

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/tests/ApoioMesa.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// March 2024. Customer 30 (a company) bought three times under the sale
// operation; its register has another street and municipality than its
// delivery address and billing municipality. Supplier 40, a person with a
// long name, no postal code and a municipality without IBGE code, sold once
// under the purchase operation. Invoices of an operation that is not
// confirmed, a return, another species and April are left out.
struct ArquivoProsoft : ::testing::Test, kv::test::BancoDeTela {
    kv::test::MesaDeTeste mesa;

    ArquivoProsoft()
    {
        tdb.exec("insert into mun (muncod, mundes, munufsigla, muncodibge) values "
                 "(9201, 'BRASILIA', 'DF', 5300108), (9202, 'GOIANIA', 'GO', 5208707), (9203, 'VILA NOVA', 'GO', null)");
        tdb.exec("insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parcep, parbai, parfone, "
                 "parmuncod, paremail, parwww, paranonasc, parmesnasc, pardianasc) values "
                 "(1, 'KELVORA', null, null, null, null, null, null, null, 9201, null, null, null, null, null), "
                 "(30, 'MERCADO CENTRAL LTDA', 'CENTRAL', '12345678000195', '999', 'RUA ERRADA', '74000-000', "
                 "'SETOR', '6200000000', 9202, 'compras@central.com.br', 'www.central.com.br', 1990, 1, 1), "
                 "(40, 'FORNECEDOR DE NOME MUITO COMPRIDO QUE PASSA DOS SESSENTA CARACTERES DO CAMPO', null, "
                 "'12345678909', '1234567', 'RUA SEM CEP', '', 'CENTRO', null, 9203, null, null, 1980, 5, 1)");
        tdb.exec("insert into emp (empparcod) values (1)");
        tdb.exec("insert into cli (cliparcod, cliruaent, clicepent, clibaient, clifoneent, clifaxent, cli_ie_ent, "
                 "climuncodcob) values (30, 'RUA DAS FLORES 10', '70.040-010', 'ASA SUL', '6133334444', "
                 "'6133335555', '0744455500188', 9201)");
        tdb.exec("insert into forn (forparcod) values (40)");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(1, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (2, 1, 'COMPRA', 'CO', 'E', 'NF', 'C'), "
                 "(3, 1, 'VENDA G', 'VE', 'S', 'NF', 'G'), (4, 1, 'DEVOLUCAO', 'DV', 'E', 'NF', 'GC'), "
                 "(5, 1, 'CUPOM', 'VE', 'S', 'CF', 'GC')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi) values "
                 "(1, 1, 30, 1, '1', 1, 'NO', '2024-03-05'), (2, 1, 30, 2, '1', 1, 'NO', '2024-03-06'), "
                 "(3, 1, 30, 3, '1', 1, 'NO', '2024-03-31'), (4, 1, 40, 4, '1', 2, 'NO', '2024-03-01'), "
                 "(5, 1, 30, 5, '1', 3, 'NO', '2024-03-10'), (6, 1, 30, 6, '1', 4, 'NO', '2024-03-10'), "
                 "(7, 1, 30, 7, '1', 5, 'NO', '2024-03-10'), (8, 1, 30, 8, '1', 1, 'NO', '2024-04-01')");
        CodigoEmpresa = 1;
    }
    ~ArquivoProsoft() override
    {
        delete FormProSoft;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }

    static QByteArray golden()
    {
        QFile f(kv::test::sourceDir() + QStringLiteral("/fiscal/files/prosoft/tests/golden/Terceiros.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing golden>");
    }

    TFormProSoft *abre()
    {
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormProSoft"));
        return FormProSoft;
    }

    // Clicks "Gerar" answering its message; gives the message.
    static QString gera(TFormProSoft *f)
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->bbSelQui->Click();
        return script.shown().empty() ? QString() : script.shown().back().text.section(u'\n', 1);
    }
};

TEST_F(ArquivoProsoft, PeriodFileEqualsTheGoldenFileAndIsOpenedOnTheDesktop)
{
    kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
    TFormProSoft *f = abre();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dtpi->Date(), QDate(2024, 4, 2));
    f->dtpi->SetDate(QDate(2024, 3, 1));
    f->dtpf->SetDate(QDate(2024, 3, 31));
    const QString caminho = mesa.NaMesa(QStringLiteral("Terceiros.txt"));
    EXPECT_EQ(gera(f), QStringLiteral("Arquivo gerado com sucesso em ") + caminho);
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray conteudo = arquivo.readAll();
    EXPECT_EQ(conteudo, golden());
    for (const QByteArray &linha : conteudo.split('\n').mid(0, 4))
        EXPECT_EQ(linha.size(), 614);  // 613 and the CR
    ASSERT_EQ(mesa.abertos.size(), 1);
    EXPECT_EQ(mesa.abertos[0].toLocalFile(), caminho);

    // A period without invoices: an empty file, opened all the same.
    f->dtpi->SetDate(QDate(2024, 6, 1));
    f->dtpf->SetDate(QDate(2024, 6, 30));
    EXPECT_EQ(gera(f), QStringLiteral("Arquivo gerado com sucesso em ") + caminho);
    EXPECT_EQ(QFileInfo(caminho).size(), 0);
    EXPECT_EQ(mesa.abertos.size(), 2);
}

TEST_F(ArquivoProsoft, PostalCodesKeepTheirDigitsUnderTheMask)
{
    const struct {
        const char *cep, *esperado;
    } casos[] = {{"70.040-010", "70040-010"}, {"", "00000-000"}, {"1234", "00001-234"}, {"07.100-000", "07100-000"}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::fiscal::CepTerceiros(QString::fromLatin1(c.cep)), QString::fromLatin1(c.esperado)) << c.cep;
}

TEST_F(ArquivoProsoft, AFolderThatCannotBeWrittenIsReportedAndNothingIsOpened)
{
    TFormProSoft *f = abre();
    // The desktop's name taken by a file: no folder to write in.
    const QString bloqueio = mesa.pasta.filePath(QStringLiteral("arquivo"));
    QFile(bloqueio).open(QIODevice::WriteOnly);
    QFile dirs(mesa.pasta.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"" + bloqueio.toUtf8() + "/sub\"\n");
    dirs.close();
    // The screen's message, then the reason, so the user knows what to mend.
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    f->bbSelQui->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    const QString dito = script.shown()[0].text;
    EXPECT_EQ(script.shown()[0].flags, 4);
    EXPECT_TRUE(dito.contains(QStringLiteral("Ocorreu erro na geração do arquivo."))) << qPrintable(dito);
    EXPECT_TRUE(dito.contains(bloqueio)) << qPrintable(dito);
    EXPECT_TRUE(mesa.abertos.isEmpty());
}

// A period typed backwards used to write an empty file announced as a
// success; it is refused and nothing is written or opened.
TEST_F(ArquivoProsoft, APeriodThatEndsBeforeItStartsIsRefused)
{
    TFormProSoft *f = abre();
    f->dtpi->SetDate(QDate(2024, 3, 31));
    f->dtpf->SetDate(QDate(2024, 3, 1));
    EXPECT_EQ(gera(f), QStringLiteral("A data inicial deve ser anterior ou igual a data final."));
    EXPECT_FALSE(QFile::exists(mesa.NaMesa(QStringLiteral("Terceiros.txt"))));
    EXPECT_TRUE(mesa.abertos.isEmpty());
}

TEST_F(ArquivoProsoft, HelpOpensTheServersPageWithTheWebPort)
{
    tdb.exec("update conf set confwebporta = '8080' where confempparcod = 1");
    const QString antes = kv::ServidorConexao;
    kv::ServidorConexao = QStringLiteral("servidor.local");
    TFormProSoft *f = abre();
    f->tbAjuda->Click();
    kv::ServidorConexao = antes;
    ASSERT_EQ(mesa.abertos.size(), 1);
    EXPECT_EQ(mesa.abertos[0].toString(), QStringLiteral("http://servidor.local:8080/help/FormProSoft.php"));
}

} // namespace
