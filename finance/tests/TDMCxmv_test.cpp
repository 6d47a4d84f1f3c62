// The cash-movement data module: the user stamped, the remark, the status
// history written with every save, and nothing of a failed save left.

#include "finance/cash/TDMCxmv.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"

#include <gtest/gtest.h>

namespace {

struct ModuloMovimento : ::testing::Test, kv::test::BancoCaixa {
    QObject dono;
    TDMCxmv *modulo = kv::CriaDataModule<TDMCxmv>(&dono);

    void campo(const char *nome, const QVariant &valor) const
    {
        modulo->Q.FieldByName(QString::fromLatin1(nome))->SetAsString(valor.toString());
    }
    // Status, remark and whether each history row is open, oldest first.
    QString historico(int movimento) const
    {
        return noBanco(QStringLiteral("select string_agg(cxmvscxmvsta || ':' || coalesce(cxmvsobs, '-') || ':' || "
                                      "case when cxmvsdhf is null then 'aberto' else 'fechado' end, ' ' order by "
                                      "cxmvsdhi) from cxmvs where cxmvscxmvempparcod = 10 and cxmvscxmvcod = %1")
                           .arg(movimento));
    }
};

TEST_F(ModuloMovimento, EverySaveClosesTheOpenIntervalAndOpensOneWithTheNewStatus)
{
    tdb.exec("select setval('seq_cxmv', 500)");
    modulo->Inserir();
    campo("cxmvempparcod", 10);
    campo("cxmvcxcod", 1);
    campo("cxmvsta", "B");
    campo("cxmvtipo", "C");
    campo("cxmvv", "150,25");
    campo("cxmvobs", "ABERTURA DO DIA");
    // No field of a movement is required here: the screens check their own.
    ASSERT_TRUE(modulo->Gravar(false));
    EXPECT_TRUE(modulo->Mensagens.isEmpty());
    EXPECT_EQ(noBanco("select cxmvcod || ' ' || cxmvfunparcod || ' ' || cxmvobs || ' ' || cxmvv from cxmv"),
              "501 101 ABERTURA DO DIA 150.25");
    EXPECT_EQ(historico(501), "B:ABERTURA DO DIA:aberto");

    modulo->Abrir(QVariantList{501, 10});
    modulo->Editar();
    campo("cxmvsta", "X");
    campo("cxmvobs", "ESTORNADO");
    ASSERT_TRUE(modulo->Gravar(false));
    EXPECT_EQ(noBanco("select cxmvsta || ' ' || cxmvobs from cxmv"), "X ESTORNADO");
    EXPECT_EQ(historico(501), "B:ABERTURA DO DIA:fechado X:ESTORNADO:aberto");
    // The first interval ends exactly where the second begins.
    EXPECT_EQ(noBanco("select count(*) from cxmvs a join cxmvs b on a.cxmvscxmvsta = 'B' and b.cxmvscxmvsta = 'X' "
                      "and a.cxmvsdhf = b.cxmvsdhi"),
              "1");
}

TEST_F(ModuloMovimento, ASecondNewMovementLeavesTheFirstOnesHistoryAlone)
{
    tdb.exec("select setval('seq_cxmv', 500)");
    for (const char *obs : {"PRIMEIRO", "SEGUNDO"}) {
        modulo->Inserir();
        campo("cxmvempparcod", 10);
        campo("cxmvcxcod", 1);
        campo("cxmvsta", "B");
        campo("cxmvobs", obs);
        ASSERT_TRUE(modulo->Gravar(false));
    }
    EXPECT_EQ(historico(501), "B:PRIMEIRO:aberto");
    EXPECT_EQ(historico(502), "B:SEGUNDO:aberto");
}

TEST_F(ModuloMovimento, AFailedSaveLeavesNoHistoryAndCanBeSavedAgain)
{
    // The register must exist when the movement is written.
    tdb.exec("create function f_recusa_caixa() returns trigger language plpgsql as $$ begin "
             "if not exists (select 1 from cx where cxcod = new.cxmvcxcod) then raise exception 'caixa inexistente'; "
             "end if; return new; end $$; "
             "create trigger recusa_caixa before insert on cxmv for each row execute function f_recusa_caixa()");
    modulo->Inserir();
    campo("cxmvempparcod", 10);
    campo("cxmvcxcod", 99);
    campo("cxmvsta", "B");
    campo("cxmvobs", "SEM CAIXA");
    EXPECT_ANY_THROW(modulo->Gravar(false));
    EXPECT_EQ(noBanco("select count(*) from cxmv"), "0");
    EXPECT_EQ(noBanco("select count(*) from cxmvs"), "0");
    EXPECT_TRUE(modulo->Q.UpdatesPending());

    // Corrected and saved again: one movement with its one history row.
    modulo->Editar();
    campo("cxmvcxcod", 1);
    ASSERT_TRUE(modulo->Gravar(false));
    const QString codigo = noBanco("select cxmvcod from cxmv");
    EXPECT_EQ(historico(codigo.toInt()), "B:SEM CAIXA:aberto");
    EXPECT_EQ(noBanco("select cxmvobs from cxmv"), "SEM CAIXA");
}

TEST_F(ModuloMovimento, TwoMovementsSavedOneAfterTheOtherInOneTransactionEachWriteTheirOwnHistory)
{
    // As a settlement posts its transfer pair: both inside the caller's
    // transaction, one module.
    tdb.exec("select setval('seq_cxmv', 600)");
    const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    for (const char *obs : {"DEBITO", "CREDITO"}) {
        modulo->Inserir();
        campo("cxmvempparcod", 10);
        campo("cxmvsta", "B");
        campo("cxmvobs", obs);
        ASSERT_TRUE(modulo->Gravar(false));
    }
    TControleTransacao::ConfirmarTransacao(&dono);
    EXPECT_EQ(historico(601), "B:DEBITO:aberto");
    EXPECT_EQ(historico(602), "B:CREDITO:aberto");
}

} // namespace
