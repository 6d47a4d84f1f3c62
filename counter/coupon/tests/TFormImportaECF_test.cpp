// The monthly import form: the month proposed by the server's clock, the
// marks, the rows that cannot be deleted and one result line per printer.

#include "counter/coupon/ImportacaoSintegra.h"
#include "counter/coupon/RegistroECF.h"
#include "counter/coupon/TFormImportaECF.h"
#include "counter/coupon/tests/ApoioECF.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

struct TelaImportaECF : ::testing::Test, kv::test::BancoECF {
    TelaImportaECF()
    {
        tdb.exec("insert into maq_ecf (maq_ecf_id, maq_ecf_mod, maq_ecf_fab, maq_ecf_cx, maq_empparcod) values "
                 "(1, 'MP', 'BE051234567890A', '1', 70), (2, 'MP', 'OUTRA', '2', 70), (3, 'MP', 'DE OUTRA LOJA', "
                 "'1', 71)");
        const QDateTime agora(QDate(2016, 1, 15), QTime(10, 0));
        kv::RelogioImportacaoECF = [agora] { return agora; };
        kv::RegistraTelasECF();
        kv::MostraTela(QStringLiteral("TFormImportaECF"));
        form = FormImportaECF;
    }
    ~TelaImportaECF() override
    {
        delete FormImportaECF;
        kv::LimpaRegistroTelas();
        kv::RelogioImportacaoECF = {};
    }
    TFormImportaECF *form = nullptr;
};

TEST_F(TelaImportaECF, ProposesThePreviousMonthAndListsTheCompanysPrinters)
{
    EXPECT_EQ(form->ComboMes->ItemIndex(), 11);
    EXPECT_EQ(form->EditAno->Text(), "2015");
    EXPECT_EQ(form->QECF.RecordCount(), 2);
    // Nothing marked: an empty message, nothing imported.
    kv::ModalScript script;
    script.press("OK");
    form->tbNovo->Click();
    EXPECT_EQ(kv::test::textoMensagem(script.last()), "");
    EXPECT_EQ(impressora.gerados(), 0);
    // Rows are neither deleted nor added.
    EXPECT_THROW(form->QECF.Delete(), EAbort);
    EXPECT_EQ(form->QECF.RecordCount(), 2);
}

TEST_F(TelaImportaECF, EachMarkedPrinterGivesOneLineWithoutItsPrefix)
{
    const QByteArray mes = QByteArray("60M") + "AAAAMM15" + "BE051234567890A     " + "001" + "2D" +
                           "000001000002000003001" + QByteArray(32, '0');
    impressora.arquivo(1, mes.constData());
    // A double click marks a row and a second one unmarks it; the title of
    // the mark column marks them all.
    form->DBGrid1DblClick(form->DBGrid1);
    EXPECT_EQ(form->QECF.FieldByName("chk")->AsString(), "X");
    form->DBGrid1DblClick(form->DBGrid1);
    EXPECT_EQ(form->QECF.FieldByName("chk")->AsString(), " ");
    form->DBGrid1TitleClick(form->DBGrid1->Columns(0));
    kv::ModalScript script;
    script.press("OK");
    form->tbNovo->Click();
    QStringList linhas = kv::test::textoMensagem(script.last()).split(u'\n');
    std::sort(linhas.begin(), linhas.end());
    EXPECT_EQ(linhas, QStringList({"ECF = BE051234567890A - Importado Corretamente",
                                   "ECF = OUTRA - Não instalado nesta máquina!"}));
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(noBanco("select sint60m_dtemi from sint60m"), "2015-12-15");
}

} // namespace
