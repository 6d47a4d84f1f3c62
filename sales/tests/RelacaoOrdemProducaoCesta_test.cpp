// The "Relação" tab of the basket production screen: the company's orders
// listed by launch date, status, code and proposal, in the chosen order;
// the listed order's basket lines with the sale value of their raw
// materials and the line's raw materials; the editing tab left alone.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/baskets/TFormCestaOP.h"
#include "sales/orders/ICestaPedido.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Company 10: order 61 open from proposal 41 and 62 produced, both launched
// today; 63 deleted, from proposal 42, ten days ago; company 20's 64 today.
struct RelacaoOrdemProducao : ::testing::Test, kv::test::BancoDeTela {
    TFormCestaOP *f = nullptr;

    RelacaoOrdemProducao()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into par (parcod, pardes, parsit) values (77, 'ANA VENDEDORA', 'A')");
        tdb.exec("insert into pro (procod, prodes) values (501, 'ACUCAR A'), (502, 'CAFE B'), (9001, 'CESTA UM')");
        tdb.exec("insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opcbpropcod) values "
                 "(61, 10, 'AA', 77, current_date + time '09:00', 41), "
                 "(62, 10, 'PD', 77, current_date + time '08:00', null), "
                 "(63, 10, 'EX', 77, current_date - 10 + time '08:00', 42), "
                 "(64, 20, 'AA', 77, current_date + time '10:00', 41)");
        tdb.exec("insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (61, 9001, 10, 0)");
        tdb.exec("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvlven) values "
                 "(61, 9001, 501, 2, 5), (61, 9001, 502, 1, 3.5)");
        kv::RegistraTelasVendas();
        kv::MostraTela(QStringLiteral("TFormCestaOP"));
        f = FormCestaOP;
        kv::test::showActive(f);
        f->PageControl1->SetActivePage(f->TabRelacao);
    }
    ~RelacaoOrdemProducao() override
    {
        delete FormCestaOP;
        kv::AbreCestaPedido = nullptr;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
    QStringList listadas()
    {
        QStringList l;
        TQuery &q = f->QueryOPAux;
        for (q.First(); q.Active() && !q.Eof(); q.Next())
            l << q.FieldByName(QStringLiteral("opcod"))->AsString();
        return l;
    }
};

TEST_F(RelacaoOrdemProducao, FiltersAndOrderOfTheList)
{
    const struct Caso {
        const char *nome;
        bool qualquerData;
        const char *status, *codigo, *proposta;
        int ordem;
        bool crescente;
        QStringList ordens;
    } casos[] = {
        {"today's, newest first", false, "Todos", "", "", 0, false, {"61", "62"}},
        {"any date", true, "Todos", "", "", 0, false, {"61", "62", "63"}},
        {"deleted only", true, "EX", "", "", 0, false, {"63"}},
        {"by code", true, "Todos", "62", "", 0, false, {"62"}},
        {"by proposal", true, "Todos", "", "42", 0, false, {"63"}},
        {"code ascending", true, "Todos", "", "", 1, true, {"61", "62", "63"}},
        {"status descending", true, "Todos", "", "", 3, false, {"62", "63", "61"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        f->cbQualquerData->SetChecked(c.qualquerData);
        f->cbStatus->SetItemIndex(f->cbStatus->Items().indexOf(QString::fromLatin1(c.status)));
        f->EditCodOP->SetText(QString::fromLatin1(c.codigo));
        f->EditPropOP->SetText(QString::fromLatin1(c.proposta));
        f->rgOrdem->SetItemIndex(c.ordem);
        f->cbCrescente->SetChecked(c.crescente);
        f->bbSelecionar->Click();
        EXPECT_EQ(listadas(), c.ordens);
    }
    // A code that is not a number is refused naming the field; the list
    // stays as it was.
    f->EditCodOP->SetText(QStringLiteral("6'1"));
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    f->bbSelecionar->Click();
    EXPECT_EQ(script.last().text.section(u'\n', 1, -1), QString::fromUtf8("Valor inválido para o campo \"Código\"."));
    EXPECT_EQ(listadas(), (QStringList{"62", "63", "61"}));
}

TEST_F(RelacaoOrdemProducao, TheListedOrderShowsItsLinesAndRawMaterialsOnly)
{
    f->bbSelecionar->Click();
    ASSERT_TRUE(f->QueryOPAux.Locate(QStringLiteral("opcod"), 61));
    EXPECT_EQ(f->QueryOPAux.FieldByName(QStringLiteral("pardes"))->AsString(), "ANA VENDEDORA");
    ASSERT_EQ(f->QueryOPIAux.RecordCount(), 1);
    EXPECT_EQ(f->QueryOPIAux.FieldByName(QStringLiteral("prodes"))->AsString(), "CESTA UM");
    EXPECT_EQ(f->QueryOPIAux.FieldByName(QStringLiteral("valor"))->DisplayText(), "8,50");
    QStringList itens;
    for (f->QueryOPIMPAux.First(); !f->QueryOPIMPAux.Eof(); f->QueryOPIMPAux.Next())
        itens << f->QueryOPIMPAux.FieldByName(QStringLiteral("prodes"))->AsString();
    itens.sort();
    EXPECT_EQ(itens, (QStringList{"ACUCAR A", "CAFE B"}));
    // An order without lines empties both grids.
    ASSERT_TRUE(f->QueryOPAux.Locate(QStringLiteral("opcod"), 62));
    EXPECT_EQ(f->QueryOPIAux.RecordCount(), 0);
    EXPECT_EQ(f->QueryOPIMPAux.RecordCount(), 0);
    // Listing loads nothing into the editing tab.
    EXPECT_EQ(f->EditCodigo->Text(), "");
    EXPECT_FALSE(f->Editando());
}

} // namespace
