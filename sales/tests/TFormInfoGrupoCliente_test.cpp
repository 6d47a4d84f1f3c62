// The two small dialogs of the order screens: the overdue titles of a
// customer's group, with the block of the whole group, and a product's
// picture.

#include "platform/db/TField.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TFrameImgPro.h"
#include "sales/counter_order/TFormInfoGrupoCliente.h"
#include "sales/counter_order/TFormPVImgPro.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/QtPrinters.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Joins the gtest fixture with the sales-order database support, whose tdb and noBanco the tests
// use.
struct GrupoCliente : ::testing::Test, kv::test::BancoPedidoVenda {
    // Titles: 1 (customer 50, open, 9 days late), 2 (51, open, 4 days), 3 (51, BA, 20 days), 4
    // (51, DD, 5 days), 5 (52, open, 30 days).
    GrupoCliente()
    {
        // Group 1 holds customers 50 and 51; 52 has no group. The
        // company's tolerance is 5 days.
        tdb.exec(R"(
insert into cliente_grupo (cg_codigo, cg_descricao) values (1, 'REDE SOL');
update cli set cli_cg_codigo = 1 where cliparcod in (50, 51);
insert into doc (doccod, docempparcod, docdevparcod, doctccod, docsta, doctipo, docv, docdvenc) values
  (1, 10, 50, 2, 'LA', 'CRC', 100, current_date - 9),
  (2, 10, 51, 2, 'LA', 'CRC', 70, current_date - 4),
  (3, 10, 51, 2, 'BA', 'CRC', 30, current_date - 20),
  (4, 10, 51, 2, 'DD', 'CRC', 40, current_date - 5),
  (5, 10, 52, 2, 'LA', 'CRC', 90, current_date - 30);
)");
    }
    // Drops the dialog's first line and keeps only the message body.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
    // Walks QueryExt from First to Eof and joins each row as "parcod:docv:atraso:juros", separated
    // by spaces.
    QString titulos(TFormInfoGrupoCliente &f) const
    {
        QStringList l;
        for (f.QueryExt.First(); !f.QueryExt.Eof(); f.QueryExt.Next()) {
            const auto c = [&f](const char *n) { return f.QueryExt.FieldByName(QString::fromLatin1(n))->DisplayText(); };
            l << c("parcod") + ":" + c("docv") + ":" + c("atraso") + ":" + c("juros");
        }
        return l.join(' ');
    }
};

TEST_F(GrupoCliente, TheGroupsOverdueTitlesBeyondTheTolerance)
{
    // A database without the receivables' interest routine first.
    tdb.exec("drop function f_calc_juros(integer, date, numeric, text)");
    // With the interest routine dropped, the juros column comes out empty.
    auto f = std::make_unique<TFormInfoGrupoCliente>();
    f->CarregaGrupoCliente(51);
    ASSERT_TRUE(f->TemPendencias());
    // 51's title of 4 days is within the tolerance, the written-off one is
    // paid; the returned cheque of 5 days counts.
    EXPECT_EQ(titulos(*f), "50:100,00:9: 51:40,00:5:");
    // The block observation names the group as "code - description".
    EXPECT_EQ(f->memoObsBloq->Text(), "Cliente bloqueado devido à pendência financeira no grupo: \"1 - REDE SOL\"");
    // The interest label is shown while the routine is missing and hidden once it exists.
    EXPECT_FALSE(f->LabelJuros->isHidden());

    // A stub routine that returns 1.5 when its fourth argument is 'J', which shows as "1,50" in
    // each title's juros column.
    tdb.exec("create function f_calc_juros(integer, date, numeric, text) returns numeric language sql as "
             "$$ select case when $4 = 'J' then 1.5 else $3 + 1.5 end $$");
    f->CarregaGrupoCliente(51);
    EXPECT_EQ(titulos(*f), "50:100,00:9:1,50 51:40,00:5:1,50");
    EXPECT_TRUE(f->LabelJuros->isHidden());

    // Customer 52 has no group, so its 30-day title gives no pending titles.
    f->CarregaGrupoCliente(52);
    EXPECT_FALSE(f->TemPendencias());
    // Moving titles 1 and 4 to 2 days late puts every open title of the group within the 5-day
    // tolerance.
    tdb.exec("update doc set docdvenc = current_date - 2 where doccod in (1, 4)");
    f->CarregaGrupoCliente(50);
    EXPECT_FALSE(f->TemPendencias());
}

TEST_F(GrupoCliente, BlockingWritesTheObservationToEveryCustomerOfTheGroup)
{
    {
        // With the default configuration, blocking is not allowed and its button is disabled.
        auto f = std::make_unique<TFormInfoGrupoCliente>();
        EXPECT_FALSE(f->PermiteBloqueio);
        EXPECT_FALSE(f->bbBloquear->Enabled());
    }
    // Turning on confbloqgrupocliente for company 10 enables the block button on the next form.
    tdb.exec("update conf set confbloqgrupocliente = 'S' where confempparcod = 10");
    auto f = std::make_unique<TFormInfoGrupoCliente>();
    ASSERT_TRUE(f->bbBloquear->Enabled());
    f->CarregaGrupoCliente(50);
    {
        kv::ModalScript script;
        // The announcement on showing, the dialog itself, then the question.
        script.press("&OK");
        script.call([&f](QDialog &) { f->bbBloquear->Click(); });
        script.press("&Não");
        f->ShowModal();
        EXPECT_EQ(corpo(script.shown()[0]), "Esse cliente está em um grupo que possui pendências financeiras");
    }
    EXPECT_FALSE(f->ClientesBloqueados);
    EXPECT_EQ(noBanco("select count(*) from cli where clibloq = 'S'"), "0");

    // A fresh form is loaded for the run that does block.
    f = std::make_unique<TFormInfoGrupoCliente>();
    f->CarregaGrupoCliente(50);
    {
        kv::ModalScript script;
        script.press("&OK");
        script.call([&f](QDialog &) { f->bbBloquear->Click(); });
        script.press("&Sim").press("&OK");
        // Index 1 of the shown dialogs is the form itself, so the question is index 2 and the
        // success message index 3.
        EXPECT_EQ(f->ShowModal(), mrCancel);
        EXPECT_EQ(corpo(script.shown()[2]), "Tem certeza que deseja bloquear os cliente do grupo?");
        EXPECT_EQ(corpo(script.shown()[3]), "Clientes do Grupo bloqueados com sucesso");
    }
    EXPECT_TRUE(f->ClientesBloqueados);
    // Both customers of group 1, 50 and 51, get the same observation.
    EXPECT_EQ(noBanco("select string_agg(cliparcod || ':' || clibloq || ':' || clibloqobs, ' ' order by cliparcod) "
                      "from cli where clibloq = 'S'"),
              "50:S:Cliente bloqueado devido à pendência financeira no grupo: \"1 - REDE SOL\" "
              "51:S:Cliente bloqueado devido à pendência financeira no grupo: \"1 - REDE SOL\"");
    // 'S' gives TColor(255), and 'N' gives clBlack.
    EXPECT_EQ(kv::CorClienteGrupo(QStringLiteral("S")), TColor(255));
    EXPECT_EQ(kv::CorClienteGrupo(QStringLiteral("N")), clBlack);
}

TEST_F(GrupoCliente, AProductsPictureOrWhyThereIsNone)
{
    // QTemporaryDir removes the folder and the picture when the test ends.
    QTemporaryDir pasta;
    const QString foto = pasta.filePath(QStringLiteral("arroz.jpg"));
    // An 8×8 red JPG, so product 1 has a readable picture file.
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(foto, "JPG"));
    // Product 3 points at sumiu.jpg, which is never created.
    tdb.exec(QStringLiteral("insert into pro (procod, prodes, proarqfoto) values (1, 'ARROZ', '%1'), "
                            "(2, 'FEIJAO', null), (3, 'SAL', '%2')")
                 .arg(foto, pasta.filePath(QStringLiteral("sumiu.jpg"))));
    const struct {
        int produto;
        QString aviso;
    } casos[] = {
        {99, QStringLiteral("Não foi possível encontrar informações sobre o produto código:99")},
        {2, QStringLiteral("O produto 2 não arquivo de imagem cadastrado")},
        {3, QStringLiteral("O arquivo de imagem \"") + pasta.filePath(QStringLiteral("sumiu.jpg"))
                + QStringLiteral("\" não existe ou não está acessivel")},
    };
    // Each case gets a new form and expects exactly one warning, with flags 4, closed with &OK.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.produto);
        TFormPVImgPro f;
        kv::ModalScript script;
        script.press("&OK");
        f.MostraImagemProduto(c.produto);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(corpo(script.shown()[0]), c.aviso);
    }
    TFormPVImgPro f;
    kv::ModalScript script;
    bool vazia = true;
    // Records whether the picture frame is empty, then closes the form with mrCancel.
    script.with<TFormPVImgPro>([&vazia](TFormPVImgPro &d) {
        vazia = d.FrameImgPro1->Vazia();
        d.SetModalResult(mrCancel);
    });
    f.MostraImagemProduto(1);
    EXPECT_FALSE(vazia);
    // For product 1 the only dialog is the picture form itself; no warning is shown.
    EXPECT_EQ(script.shown().size(), 1u);
}

} // namespace
