// The label sheet layouts: a new layout shows the number the database gave
// it, the deletion is refused while the current company's configuration
// prints labels with it, and the test sheet puts every line of every label
// where the margins, the label size and the line height say, read back
// from the PDF.

#include "core/FolhaEtiquetas.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "printing/labels/RegistroEtiquetas.h"
#include "printing/labels/TFrmConfGEtiq.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/PalavrasPdf.h"
#include "platform/db/TDatabase.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Palavra = kv::test::PalavraPdf;
using kv::test::PalavrasDoPdf;

double pontos(double cm)
{
    return kv::test::PontosDeCm(cm);
}

struct CadastroFolhaEtiquetas : ::testing::Test, kv::test::BancoDeTela {
    CadastroFolhaEtiquetas()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        tdb.exec("insert into par (parcod, pardes) values (10, 'DISTRIBUIDORA'), (20, 'FILIAL');"
                 "insert into emp (empparcod) values (10), (20);"
                 "insert into confgetiq (confgetiqid, confgetiqdes, confgetiqimpr, confgetiqpag, confgetiqfonte, "
                 "  confgetiqms, confgetiqme, confgetiqew, confgetiqeh, confgetiqems, confgetiqeme, confgetiqeql, "
                 "  confgetiqecar, confgetiqle, confgetiqce) values "
                 "  (1, 'PIMACO 6180', 'LASER', 'A4', 'DejaVu Sans Mono', 1.5, 0.5, 6.6, 2.5, 0.3, 0.4, 4, 5, 2, 3),"
                 "  (2, 'PIMACO 6181', 'LASER', 'A4', 'DejaVu Sans Mono', 1, 1, 10, 5, 0, 0, 2, 3, 0, 2);"
                 "insert into conf (confempparcod, conflaycntuetiq) values (10, 1), (20, 2) on conflict (confempparcod) "
                 "  do update set conflaycntuetiq = excluded.conflaycntuetiq;"
                 "select setval('confgetiq_confgetiqid_seq', 2)");
        kv::RegistraTelasEtiquetas();
        kv::MostraTela(QStringLiteral("TFrmConfGEtiq"));
        f = FrmConfGEtiq;
        kv::test::showActive(f);
    }
    ~CadastroFolhaEtiquetas() override
    {
        delete FrmConfGEtiq;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void abre(int id)
    {
        f->QueryCadastro.Close();
        f->QueryCadastro.Params[0].SetAsInteger(id);
        f->QueryCadastro.Open();
    }
    TField *campo(const char *nome) const { return f->QueryCadastro.FieldByName(QString::fromLatin1(nome)); }
    TFrmConfGEtiq *f = nullptr;
};

TEST_F(CadastroFolhaEtiquetas, ANewLayoutIsSavedWithTheDatabasesNumberTheUserAndTheServerTime)
{
    EXPECT_TRUE(f->QueryCadastro.IsEmpty());
    f->tbNovo->Click();
    campo("confgetiqdes")->SetAsString("PIMACO 6180");
    campo("confgetiqimpr")->SetAsString("LASER");
    campo("confgetiqfonte")->SetAsString("DejaVu Sans");
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "É obrigatório o preenchimento do campo \"Página\"");
    }
    campo("confgetiqpag")->SetAsString("A4");
    campo("confgetiqle")->SetAsInteger(7);
    f->tbGravar->Click();
    // A second layout of the same description elsewhere does not matter.
    EXPECT_EQ(campo("confgetiqid")->AsInteger(), 3);
    EXPECT_EQ(noBanco("select confgetiqid || ' ' || confgetiqdes || ' ' || confgetiqle || ' ' || confgetiqusrid || "
                      "' ' || (confgetiqdt is not null) from confgetiq where confgetiqid = 3"),
              "3 PIMACO 6180 7 101 true");
}

TEST_F(CadastroFolhaEtiquetas, ALayoutTheCompanysConfigurationUsesIsNotDeleted)
{
    abre(1);
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        EXPECT_THROW(f->tbExcluir->Click(), EAbort);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1).remove('\r'),
                  "tem certeza que deseja excluir o Layout de Etiqueta\n\"PIMACO 6180\"?");
        EXPECT_EQ(script.shown()[1].text.section('\n', 1), "Este layout está sendo utilizado para imprimir etiquetas!");
    }
    EXPECT_EQ(noBanco("select count(*) from confgetiq where confgetiqid = 1"), "1");

    // Layout 2 is another company's, layout 3 names only the mail merge's
    // sheet: both are in use as well; layout 4 is named by nobody.
    tdb.exec("insert into confgetiq (confgetiqid, confgetiqdes, confgetiqimpr, confgetiqpag, confgetiqfonte) values "
             "  (3, 'CARTA', 'LASER', 'A4', 'DejaVu Sans Mono'), (4, 'AVULSA', 'LASER', 'A4', 'DejaVu Sans Mono');"
             "update conf set conflay_etiq_maladireta = 3 where confempparcod = 20");
    for (int id : {2, 3}) {
        SCOPED_TRACE(id);
        abre(id);
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        EXPECT_THROW(f->tbExcluir->Click(), EAbort);
        EXPECT_EQ(script.last().text.section('\n', 1), "Este layout está sendo utilizado para imprimir etiquetas!");
    }
    abre(4);
    kv::ModalScript script;
    script.press("&Sim");
    f->tbExcluir->Click();
    EXPECT_EQ(noBanco("select string_agg(confgetiqid::text, ',' order by confgetiqid) from confgetiq"), "1,2,3");
}

// Another workstation names the sheet in its configuration while this one
// deletes it: the deletion waits for it and is refused in words; the sheet
// stays. A configuration cannot name a sheet that is gone.
TEST_F(CadastroFolhaEtiquetas, ALayoutNamedMeanwhileIsNotDeleted)
{
    tdb.exec("insert into confgetiq (confgetiqid, confgetiqdes, confgetiqimpr, confgetiqpag, confgetiqfonte) values "
             "  (4, 'AVULSA', 'LASER', 'A4', 'DejaVu Sans Mono')");
    abre(4);
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("update conf set conflay_etiq_maladireta = 4 where confempparcod = 20"));
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        QString dito;
        try {
            f->tbExcluir->Click();
        } catch (const kv::BaseException &e) {
            dito = e.message();
        }
        if (script.shown().size() > 1)
            dito += script.last().text;
        EXPECT_TRUE(dito.contains(QString::fromUtf8("Este layout está sendo utilizado para imprimir etiquetas!")))
            << dito.toStdString();
    }
    confirma.join();
    EXPECT_EQ(noBanco("select count(*) from confgetiq where confgetiqid = 4"), "1");
    EXPECT_EQ(noBanco("select conflay_etiq_maladireta from conf where confempparcod = 20"), "4");
    EXPECT_ANY_THROW(tdb.exec("update conf set conflaycntuetiq = 99 where confempparcod = 10"));
}

TEST_F(CadastroFolhaEtiquetas, TheTestSheetWritesEveryLineOfEveryLabelFromItsInnerCorner)
{
    abre(1);
    const std::vector<kv::PaginaRel> paginas = f->PaginasTeste();
    ASSERT_EQ(paginas.size(), 1u);
    const QList<Palavra> palavras = PalavrasDoPdf(paginas);
    ASSERT_EQ(palavras.size(), 24);

    // Label (r, c) line n: "nnnnn" at the label's inner corner, n - 1 line
    // heights down; the line height is the same from line to line.
    QList<Palavra> colunas[3];
    for (const Palavra &p : palavras) {
        EXPECT_EQ(p.pagina, 1);
        for (int c = 0; c < 3; ++c)
            if (std::abs(p.x - pontos(0.5 + 0.4 + c * 6.6)) < 1.0)
                colunas[c] << p;
    }
    for (QList<Palavra> &coluna : colunas) {
        ASSERT_EQ(coluna.size(), 8);
        std::sort(coluna.begin(), coluna.end(), [](const Palavra &a, const Palavra &b) { return a.yMin < b.yMin; });
    }
    const double altura = colunas[0][1].yMin - colunas[0][0].yMin;
    EXPECT_GT(altura, 8.0);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            for (int n = 1; n <= 4; ++n) {
                SCOPED_TRACE(QStringLiteral("%1,%2,%3").arg(r).arg(c).arg(n).toStdString());
                const Palavra &p = colunas[c][r * 4 + n - 1];
                EXPECT_EQ(p.texto, QString(5, QChar(u'0' + n)));
                const double base = pontos(1.5 + 0.3 + r * 2.5) + altura * (n - 1);
                // The baseline lies inside the word's box, near its foot.
                EXPECT_LT(p.yMin, base);
                EXPECT_NEAR(p.yMax, base, 3.5);
                EXPECT_NEAR(p.yMin - colunas[c][r * 4].yMin, altura * (n - 1), 0.05);
            }

    // Twelve lines show the first digit of 12; no rows print an empty page.
    kv::FolhaEtiquetas folha = kv::FolhaEtiquetas::De(f->QueryCadastro);
    folha.linhas = 12;
    folha.colunasFolha = 1;
    folha.linhasFolha = 1;
    const QList<Palavra> doze = PalavrasDoPdf(kv::PaginasTesteEtiquetas(folha));
    ASSERT_EQ(doze.size(), 12);
    EXPECT_EQ(doze[11].texto, "11111");
    abre(2);
    const std::vector<kv::PaginaRel> vazia = f->PaginasTeste();
    EXPECT_EQ(vazia.size(), 1u);
    EXPECT_TRUE(PalavrasDoPdf(vazia).isEmpty());

    // "Testar" shows that page in the preview.
    kv::ModalScript script;
    int mostradas = -1;
    script.call([&](QDialog &d) {
        if (auto *previa = dynamic_cast<kv::PreviaRelatorio *>(&d))
            mostradas = previa->Paginas();
        d.reject();
    });
    f->ToolButton3->Click();
    EXPECT_EQ(mostradas, 1);
}

} // namespace
