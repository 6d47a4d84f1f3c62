// The return chooser headless over a small world of invoices: which
// invoices each mode lists, the loading filter, the search as the user
// types, and the checks Enter runs before an invoice is chosen.

#include "invoicing/returns/TFormLNF.h"

#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Invoices of company 10 (number: what it is):
//   12   sale 211 (GC), NF-e authorised, loading 7; 10 boxes of ARROZ, 10 returned by 500
//   112  sale 211, NF-e authorised
//   123  sale 212 (G), NF-e with a cancellation protocol (not checked for G); 5 FEIJAO,
//        5 on the cancelled return 503
//   120  sale 211, NF-e cancelled        21  sale 211, no NF-e row
//   13   operation AJ                    14  sale 211, cancelled ('EX')
//   130  sale 211 to CASA D'AGUA 50%     15  sale of company 11
//   500  customer return (DC) of 12      502 return to supplier type DB
//   503  customer return of 123, cancelled
//   501  purchase entry (CO)
const char *const kNotas = R"(
insert into par (parcod, pardes, parfan, parmuncod, parsit) values (53, 'CASA D''AGUA 50%', 'CASA', 1, 'A'),
  (61, 'JOAO MOTORISTA', 'JOAO', 1, 'A');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id) values
  (301, 'DEVOLUCAO CLIENTE', 'E', 'DC', 'NF', 'GC', 'A', 1), (302, 'COMPRA', 'E', 'CO', 'NF', 'GC', 'A', 1),
  (303, 'AJUSTE', 'S', 'AJ', 'NF', 'GC', 'A', 1), (304, 'DEV FORNECEDOR', 'E', 'DB', 'NF', 'GC', 'A', 1);
insert into car (carcod, carempparcod, carsta, carcadhorario, carmotparcod) values (7, 10, 'FT', '2024-05-03 08:00', 61);
insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nfdtemi, nfvl, nfcarcod, nfdevolnfcod)
values (1, 12, '1', 10, 50, 211, 'GC', '2024-05-03', 100, 7, null), (2, 112, '1', 10, 50, 211, 'GC', '2024-05-03', 50, null, null),
  (3, 123, '1', 10, 51, 212, 'G', '2024-05-03', 80, null, null), (4, 120, '1', 10, 50, 211, 'GC', '2024-05-03', 10, null, null),
  (5, 21, '1', 10, 50, 211, 'GC', '2024-05-03', 10, null, null), (6, 13, '1', 10, 50, 303, 'GC', '2024-05-03', 10, null, null),
  (7, 14, '1', 10, 50, 211, 'EX', '2024-05-03', 10, null, null), (8, 130, '1', 10, 53, 211, 'GC', '2024-05-03', 10, null, null),
  (9, 15, '1', 11, 50, 211, 'GC', '2024-05-03', 10, null, null), (10, 500, '1', 10, 50, 301, 'GC', '2024-05-04', 100, null, 1),
  (11, 502, '1', 10, 50, 304, 'GC', '2024-05-04', 10, null, null), (12, 503, '1', 10, 51, 301, 'EX', '2024-05-04', 80, null, 3),
  (13, 501, '1', 10, 52, 302, 'GC', '2024-05-04', 10, null, null);
insert into nfe (nfenfcod, nfe_infcanc_nprot) values (1, null), (2, null), (3, '135'), (4, '135'), (6, null), (7, null),
  (8, null), (9, null);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuvedes, nfiqtde, nfivl) values
  (1, 1, 101, 'CX 12', 10, 100), (2, 2, 201, 'FD 10', 5, 50), (3, 2, 201, 'FD 10', 5, 80), (8, 3, 301, 'CX 6', 1, 10),
  (10, 1, 101, 'CX 12', 10, 100), (12, 2, 201, 'FD 10', 5, 80), (13, 3, 301, 'CX 6', 1, 10);
)";

struct EscolhaDevolucao : ::testing::Test, kv::test::BancoFaturamento {
    TFormLNF *f = nullptr;

    EscolhaDevolucao() : kv::test::BancoFaturamento(QString::fromUtf8(kNotas)) {}
    ~EscolhaDevolucao() override { delete f; }

    void abre(QChar modo)
    {
        f = new TFormLNF;
        f->Modo = modo;
        if (modo == QLatin1Char('N'))
            f->JuncaoAdicional = QString::fromLatin1(kv::kJuncaoNFeDevolucao);
        kv::test::showActive(f);
    }
    // The listed numbers, in the list's order.
    QString numeros() const
    {
        QStringList l;
        TQuery &q = f->QueryNF;
        if (!q.Active())
            return QStringLiteral("(closed)");
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("nfnum")->AsString();
        q.First();
        return l.join(',');
    }
    void coluna(const char *campo) const
    {
        for (int i = 0; i < f->DBGridNF->ColumnCount(); ++i)
            if (f->DBGridNF->Columns(i)->FieldName() == QLatin1String(campo))
                f->DBGridNF->SetSelectedIndex(i);
        f->DBGridNFColEnter(f->DBGridNF);
    }
    void digita(const QString &texto) const
    {
        for (QChar c : texto) {
            QChar k = c;
            f->DBGridNFKeyPress(f->DBGridNF, k);
        }
    }
    void vaiPara(int numero) const { ASSERT_TRUE(f->QueryNF.Locate("nfnum", numero)); }
    // Enter in the list; the warning shown, or "" when the invoice was chosen.
    QString enter() const
    {
        kv::ModalScript script;
        script.result(1);
        f->DBGridNF->SetFocus();
        QChar k(13);
        f->FormKeyPress(f, k);
        if (script.remaining() == 0)
            return script.last().text.section(QLatin1Char('\n'), 1);
        return f->ModalResult() == mrOk ? QString() : QStringLiteral("(stayed open)");
    }
};

TEST_F(EscolhaDevolucao, EachModeListsItsInvoicesNewestNumberFirst)
{
    struct Caso {
        char modo;
        const char *numeros;
        const char *titulo;
    };
    for (const Caso &c : {Caso{'N', "130,123,112,12", "Lançamento de Devolução de Nota Fiscal"},
                          Caso{'L', "502,500", "Listando Notas Fiscais de Devolução"},
                          Caso{'F', "501,500", "Listando Notas Fiscais de Entrada"}}) {
        SCOPED_TRACE(c.modo);
        abre(QLatin1Char(c.modo));
        EXPECT_EQ(f->Caption(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(numeros(), QLatin1String(c.numeros));
        delete f;
        f = nullptr;
    }
}

TEST_F(EscolhaDevolucao, ModesShowTheirControlsAndTheItemsShowWhatIsLeftToReturn)
{
    abre(QLatin1Char('N'));
    EXPECT_TRUE(f->RGDev->isVisible());
    EXPECT_EQ(f->RGDev->ItemIndex(), 1); // "Parcial" preselected
    vaiPara(123);
    // The cancelled return 503 gives nothing back.
    EXPECT_EQ(f->QueryNFItens.FieldByName("qtde_disp_devol")->AsFloat(), 5.0);
    vaiPara(12);
    EXPECT_EQ(f->QueryNFItens.FieldByName("qtde_disp_devol")->AsFloat(), 0.0);
    delete f;
    f = nullptr;

    abre(QLatin1Char('L'));
    EXPECT_TRUE(f->GBCar->isVisible());
    EXPECT_FALSE(f->RGDev->isVisible());
    EXPECT_EQ(f->RGDev->ItemIndex(), -1);
}

TEST_F(EscolhaDevolucao, EnterChoosesOnlyAnInvoiceWithSomethingLeftToReturn)
{
    abre(QLatin1Char('N'));
    vaiPara(123);
    f->RGDev->SetItemIndex(-1);
    EXPECT_EQ(enter(), "Selecione Devolução Total/Parcial");
    f->RGDev->SetItemIndex(0);
    vaiPara(12);
    EXPECT_EQ(enter(), "Esta nota já foi devolvida completamente.");
    EXPECT_NE(f->ModalResult(), mrOk);
    vaiPara(123);
    EXPECT_EQ(enter(), "");
    EXPECT_EQ(f->QueryNF.FieldByName("nfcod")->AsInteger(), 3);
}

TEST_F(EscolhaDevolucao, EnterOnAnEmptyListSaysTheInvoiceIsReturned)
{
    abre(QLatin1Char('N'));
    coluna("nfnum");
    digita("999");
    EXPECT_EQ(numeros(), "");
    EXPECT_EQ(enter(), "Esta nota já foi devolvida completamente.");
}

TEST_F(EscolhaDevolucao, TheLoadingNarrowsTheListAndShowsItsDriver)
{
    abre(QLatin1Char('N'));
    f->EditCarCod->SetText("7");
    QChar k(13);
    f->EditCarCodKeyPress(f->EditCarCod, k);
    EXPECT_EQ(numeros(), "12");
    EXPECT_EQ(f->EditMotorista->Text(), "JOAO MOTORISTA");
    // With the gate on, only loadings waiting at the gate are offered.
    tdb.exec("update conf set confportaria = 'S' where confempparcod = 10");
    EXPECT_TRUE(TFormLNF::SQLCarregamento(10, false).contains("carsta = 'AE'"));
    EXPECT_TRUE(TFormLNF::SQLCarregamento(11, false).contains("carsta = 'FT'"));
}

TEST_F(EscolhaDevolucao, TypingSearchesTheSelectedColumnFromItsStartOrAnywhereInText)
{
    abre(QLatin1Char('N'));
    coluna("nfnum");
    digita("1");
    EXPECT_EQ(numeros(), "130,123,112,12");
    digita("2");
    EXPECT_EQ(f->TextoBusca(), "12");
    EXPECT_EQ(numeros(), "123,12"); // 112 holds 12 but does not start with it
    QChar bs(8);
    f->DBGridNFKeyPress(f->DBGridNF, bs);
    EXPECT_EQ(f->TextoBusca(), "1");

    // A text column is searched anywhere, in capitals, and leads the order.
    coluna("pardes");
    digita("d r");
    EXPECT_EQ(numeros(), "123"); // "BAR DO RIO": D, then R, anywhere
    f->Busca(QString());
    EXPECT_EQ(numeros().section(',', 2), "130,123"); // descending names: MERCADO AZUL, CASA, BAR
}

TEST_F(EscolhaDevolucao, TypedWildcardsAndQuotesMatchOnlyThemselves)
{
    abre(QLatin1Char('N'));
    coluna("pardes");
    // The key filter takes neither; what reaches the search is bound and
    // matched literally.
    QChar pc('%');
    f->DBGridNFKeyPress(f->DBGridNF, pc);
    EXPECT_EQ(f->TextoBusca(), "");
    struct Caso {
        const char *texto;
        const char *numeros;
    } casos[] = {{"%", "130"}, {"'", "130"}, {"D'AGUA 50%", "130"}, {"_", ""}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        f->Busca(QString::fromUtf8(c.texto));
        EXPECT_EQ(numeros(), QLatin1String(c.numeros));
    }
}

} // namespace
