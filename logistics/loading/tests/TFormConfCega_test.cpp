// The analysis screen of the blind check, driven as a supervisor does: the
// check chosen from the search, the spread corrected, volumes typed and the
// release confirmed with the password.

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/ConfCega.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/TFormConfCega.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "shell/TFormMensSenha.h"

#include <gtest/gtest.h>

namespace {

// Loading 500 in separation: order 1 attends 10 of product 1, order 2
// attends 4 of product 1 and 6 of product 2. Check 1 counted 12 of
// product 1 and 6 of product 2. The user's password is "Segredo1".
// With `tipo` 0 the company checks order by order: check 2 counted 3 of
// product 1 and 6 of product 2 for order 2.
struct TelaConfCega : ::testing::Test, kv::test::BancoDeTela {
    explicit TelaConfCega(int tipo = 1)
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        tdb.exec(QStringLiteral("update conf set conf_usa_conf_cega = 'S', conf_tipo_conf_cega = %1, "
                                "conf_modo_produto = 1;").arg(tipo));
        tdb.exec("insert into car (carcod, carempparcod, carsta, car_conf_cega_liberado, carcadhorario) values "
                 "(500, 1, 'MP', 'N', '2026-03-04 08:00')");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        tdb.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
                 "pvivlven, pvivltotal) values (2, 1, 2, 2, 6, 6, 6, 2, 12);"
                 "update pvi set pvivltotal = pviqtdeatecar * pvivlven;"
                 "update pv set pvvltotalatecar = (select sum(pvivltotal) from pvi where pvipvcod = pvcod);"
                 "update uve set uvecodbar = '789000' || uvecod;"
                 "insert into usu (usuid, usulogin, ususenha, usufunparcod) values (903, 'ana', md5('Segredo1'), 3);"
                 "insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta, cc_tipo_conf_cega, ccdata) values "
                 "(1, 1, 500, 0, 'AA', 1, '2026-03-04');"
                 "insert into cci (ccicccod, cciccempparcod, cciprocod, cciuvecod, cciqtde) values "
                 "(1, 1, 1, 1, 12), (1, 1, 2, 2, 6);"
                 "insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta, cc_tipo_conf_cega, ccdata) values "
                 "(2, 1, 0, 2, 'AA', 0, '2026-03-04');"
                 "insert into cci (ccicccod, cciccempparcod, cciprocod, cciuvecod, cciqtde) values "
                 "(2, 1, 1, 1, 3), (2, 1, 2, 2, 6)");
        kv::RegistraTelasCarregamento();
        kv::MostraTela(QStringLiteral("TFormConfCega"));
        form = FormConfCega;
        kv::test::showActive(form);
    }
    ~TelaConfCega() override
    {
        delete FormConfCega;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void busca(int cccod = 1)
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("cccod"), cccod));
        form->tbBuscar->Click();
    }
    // The loaded quantities shown in the items grid, by order and product.
    QString rateio()
    {
        QStringList r;
        TQuery &q = form->QueryIPV;
        q.SetFiltered(false);
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("pvipvcod"))->AsString() + QLatin1Char('/')
                     + q.FieldByName(QStringLiteral("pviprocod"))->AsString() + QLatin1Char(':')
                     + kv::Decimal::fromString(q.FieldByName(QStringLiteral("pviqtdeatecar"))->AsString()).format(u"0");
        q.SetFiltered(true);
        return r.join(QLatin1Char(','));
    }
    void volumes(int v1, int v2)
    {
        TQuery &q = form->QPvVolume;
        int v[] = {v1, v2};
        int i = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName(QStringLiteral("volume"))->SetAsInteger(v[i++]);
            q.Post();
        }
    }
    // Releases with the password typed; the messages shown after it.
    QStringList libera(const char *senha)
    {
        kv::ModalScript script;
        script.answer(kv::ModalAnswer::with<TFormMensSenha>(
                          [s = QString::fromUtf8(senha)](TFormMensSenha &f) { f.EditSenha->SetText(s); }))
            .press("&OK")
            .press("&OK");
        form->tbLiberar->Click();
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section(QLatin1Char('\n'), 1);
        textos.removeFirst();
        return textos;
    }
    // A release stopped before the password: its warning.
    QString recusa()
    {
        kv::ModalScript script;
        script.press("&OK");
        form->tbLiberar->Click();
        return script.shown().empty() ? QString() : script.shown()[0].text.section(QLatin1Char('\n'), 1);
    }
    QString gravado() const
    {
        return noBanco("select string_agg(pvipvcod || '/' || pviprocod || ':' || pviqtdeatecar::int, ',' order by "
                       "pvipvcod, pviprocod) || ' ' || (select string_agg(pvcod || ':' || coalesce(pvvol, -1) || ':' || "
                       "coalesce(pv_conf_cega_liberado, '-'), ',' order by pvcod) from pv) || ' ' || "
                       "(select car_conf_cega_liberado from car where carcod = 500) from pvi");
    }
    TFormConfCega *form = nullptr;
};

TEST_F(TelaConfCega, SearchSpreadsTheCountsAndBlocksWhatDoesNotAddUp)
{
    EXPECT_FALSE(form->tbLiberar->Enabled());
    busca();
    EXPECT_TRUE(form->tbLiberar->Enabled());
    EXPECT_FALSE(form->tbBuscar->Enabled());
    // 12 counted over 10 and 4: 9 and 4 truncated, the first gives up the
    // unit left over.
    EXPECT_EQ(rateio(), "1/1:8,2/1:4,2/2:6");
    EXPECT_EQ(form->QueryCCI.RecordCount(), 2);

    // A loaded quantity above what the order attends is refused at once,
    // and so is one below zero.
    form->QueryCCI.Locate(QStringLiteral("pviprocod"), 1);
    form->QueryIPV.First();
    EXPECT_EQ(kv::test::PostaCarregado(form->QueryIPV, 11),
              "A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no pedido.");
    EXPECT_EQ(kv::test::PostaCarregado(form->QueryIPV, -1), "A quantidade não pode ser negativa.");

    // An order without volumes stops the release before the password.
    volumes(2, 0);
    EXPECT_EQ(recusa(), "Preencha o Volume do Pedido: 2");

    // A spread that no longer adds up to the count names the product.
    volumes(2, 1);
    form->QueryCCI.Locate(QStringLiteral("pviprocod"), 1);
    form->QueryIPV.First();
    form->QueryIPV.Edit();
    form->QueryIPV.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsInteger(7);
    form->QueryIPV.Post();
    const QString aviso = recusa();
    EXPECT_TRUE(aviso.startsWith("A quantidade separada não está rateada corretamente.")) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains("Qtde informada: 11,00")) << aviso.toStdString();
    EXPECT_TRUE(form->tbLiberar->Enabled());
    EXPECT_EQ(gravado(), "1/1:10,2/1:4,2/2:6 1:-1:N,2:-1:N N");
}

TEST_F(TelaConfCega, AWrongPasswordWritesNothingAndTheReleaseEndsTheCounting)
{
    busca();
    volumes(2, 1);
    const QString antes = gravado();
    EXPECT_EQ(libera("errada"), QStringList{"Senha Incorreta!"});
    EXPECT_EQ(gravado(), antes);
    EXPECT_TRUE(form->tbLiberar->Enabled());

    EXPECT_EQ(libera("Segredo1"), QStringList{"Carregamento Liberado com sucesso."});
    EXPECT_EQ(gravado(), "1/1:8,2/1:4,2/2:6 1:2:S,2:1:S S");
    EXPECT_FALSE(form->tbLiberar->Enabled());
    EXPECT_EQ(noBanco("select ccsta from confcega where cccod = 1"), "AA");

    // Even with its check gone, counting no longer offers the loading.
    tdb.exec("update confcega set ccsta = 'EX'");
    const QString oferecidos = kv::SqlCarregamentosConferencia(1).replace(QStringLiteral(":0"), QStringLiteral("'%'"));
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from (") + oferecidos + QStringLiteral(") x where carcod = 500")),
              "0");
}

// Order 1 holds a second line of product 1: its lines attend 3 and 2,
// order 2 attends 4, and 7 were counted. The spread takes the two units
// from order 1's first line, and the release writes each line its own.
TEST_F(TelaConfCega, TheReleaseWritesEachLineOfAProductItsOwnQuantity)
{
    tdb.exec("update pvi set pviqtde = 3, pviqtdeate = 3, pviqtdeatecar = 3 where pvipvcod = 1;"
             "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
             "pvivlven) values (1, 1, 1, 1, 2, 2, 2, 5);"
             "update cci set cciqtde = 7 where ccicccod = 1 and cciprocod = 1");
    busca();
    EXPECT_EQ(rateio(), "1/1:1,1/1:2,2/1:4,2/2:6");
    volumes(2, 1);
    EXPECT_EQ(libera("Segredo1"), QStringList{"Carregamento Liberado com sucesso."});
    EXPECT_EQ(noBanco("select string_agg(pvipvcod || '/' || pviseq || ':' || pviqtdeatecar::int, ',' order by "
                      "pvipvcod, pviseq) from pvi"),
              "1/1:1,1/2:2,2/1:4,2/2:6");
}

struct TelaConfCegaPedido : TelaConfCega {
    TelaConfCegaPedido() : TelaConfCega(0) {}
};

TEST_F(TelaConfCegaPedido, AnOrderCheckNeedsItsVolumeAndReleasesTheOrderAlone)
{
    EXPECT_TRUE(form->GroupPedido->isVisibleTo(form));
    EXPECT_FALSE(form->GroupCarregamento->isVisibleTo(form));
    busca(2);
    EXPECT_EQ(form->EditCliCod->Text(), "101");
    // Only the order's items: 3 counted of the 4 it attends.
    EXPECT_EQ(rateio(), "2/1:3,2/2:6");
    EXPECT_EQ(recusa(), "Preencha o Volume do Pedido.");

    form->EditPvVol->SetText(QStringLiteral("3"));
    EXPECT_EQ(libera("Segredo1"), QStringList{"Pedido Liberado com sucesso."});
    EXPECT_EQ(gravado(), "1/1:10,2/1:3,2/2:6 1:-1:N,2:3:S N") << "order 1 and the loading untouched";
    EXPECT_EQ(noBanco("select pvvltotalatecar from pv where pvcod = 2"), "27.00");
}

} // namespace
