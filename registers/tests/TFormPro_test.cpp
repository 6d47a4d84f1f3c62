// The classic product register: a product written with its packagings,
// suppliers and company rows in one transaction, the checks before it is
// posted, the packaging and supplier entry panels, the item lists, the copy,
// the deletion, the consultation and batches, and two workstations saving at
// once.

#include "registers/TFormPro.h"

#include "core/Documentos.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/TFormBaseCadastro.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormLote.h"
#include "registers/tests/ApoioProduto.h"
#include "shell/RegistroTelas.h"

#include <QApplication>

#include <functional>

namespace {

struct CadastroClassico : kv::test::BancoProduto {
    CadastroClassico()
    {
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'MARCA')");
        tdb.exec("insert into depp (deppcod, deppdes) values (1, 'BEBIDAS')");
        tdb.exec("insert into app (appcod, appdes) values (1, 'GERAL'), (2, 'OUTRA')");
        tdb.exec("insert into ce (cecod, cedes) values (1, 'PADRAO')");
        tdb.exec("insert into par (parcod, pardes, parfan) values (7, 'FORNECEDOR C', 'FC')");
        tdb.exec("insert into forn (forparcod) values (5), (6), (7)");
        tdb.exec("update est set estforalinha = 'N', estdispfv = 'S', estdispven = 'S', estqtde = 0 "
                 "where estprocod = 100");
        kv::RegistraTelasCadastros();
        abreTela();
    }
    ~CadastroClassico() override
    {
        delete FormPro;
        delete FormLote;
        kv::ExecutaRaveHook = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
        kv::LimpaRegistroTelas();
    }
    void abreTela()
    {
        delete FormPro;
        kv::MostraTela(QStringLiteral("TFormPro"));
        kv::test::showActive(FormPro);
        t = FormPro;
    }
    // Runs the action and returns the messages shown, answered in turn.
    template <class F>
    static QStringList mensagens(F acao, const QStringList &respostas = {"&OK", "&OK"})
    {
        kv::ModalScript script;
        for (const QString &r : respostas)
            script.press(r);
        acao();
        QStringList textos;
        for (const auto &s : script.shown())
            textos << s.text.section('\n', 1);
        return textos;
    }
    TField *p(const char *nome) const { return f(t->QueryPro, nome); }
    TField *e(const char *nome) const { return f(t->QueryEst, nome); }

    // A new product with what the save requires but its lists.
    void novo(const QString &descricao)
    {
        t->tbNovo->Click();
        p("prodes")->SetAsString(descricao);
        p("prodeppcod")->SetAsInteger(1);
        p("promarcascod")->SetAsInteger(1);
        p("proncm")->SetAsString(QStringLiteral("22021000"));
        e("estappcod")->SetAsInteger(1);
        e("estcecod")->SetAsInteger(1);
        e("estcstpiscofinscod")->SetAsString(QStringLiteral("01"));
    }
    // Types a packaging into the panel, with the kind the panel offers
    // unless one is given, and stores it; the messages shown.
    QStringList embalagem(const QString &descricao, const QString &codbar = {}, int tipo = -1)
    {
        t->EditUVEVDes->SetText(descricao);
        t->OfereceTipoEmbalagem();
        if (tipo >= 0)
            t->cbTipoUVE->SetItemIndex(tipo);
        const std::pair<TEdit *, const char *> textos[] = {
            {t->EditUVEVUn, "UN"},      {t->EditUVEVMult, "1"},     {t->EditUVEVDiv, "1"},
            {t->EditUVEVPesoLiq, "0"},  {t->EditUVEVPesoBruto, "0"}, {t->EditUVEVVolume, "0"},
            {t->EditUVEVLitros, "0"},   {t->EditUVEVPercDifPreco, "0"}, {t->EditUVEUsaQtdeFrac, "N"},
            {t->EditUVEDispEtiq, "N"},  {t->EditUVEEntr, "S"},      {t->EditUVEVDispVen, "S"},
            {t->EditUVEVDispFV, "S"}};
        for (const auto &[edit, valor] : textos)
            if (edit->Text().isEmpty())
                edit->SetText(QString::fromLatin1(valor));
        t->EditUVEVCodBar->SetText(codbar);
        return mensagens([&] { t->GravaEmbalagem(); });
    }
    QStringList fornecedor(int codigo, const QString &codigoProduto = QStringLiteral("X-1"), int tipo = -1)
    {
        t->EditFpeCod->SetText(QString::number(codigo));
        t->OfereceTipoFornecedor();
        if (tipo >= 0)
            t->cbFPETipo->SetItemIndex(tipo);
        t->EditFPEcodproforn->SetText(codigoProduto);
        t->EditFPEqtMaster->SetText(QStringLiteral("1"));
        t->EditFPEMult->SetText(QStringLiteral("1"));
        return mensagens([&] { t->GravaFornecedor(); });
    }
    // A new product that the save accepts.
    void novoCompleto(const QString &descricao, int fornecedorPrincipal = 6)
    {
        novo(descricao);
        embalagem(QStringLiteral("UN"));
        fornecedor(fornecedorPrincipal);
    }
    QStringList grava() { return mensagens([&] { t->tbGravar->Click(); }); }
    void abre(int procod) { t->CarregaProduto(procod); }

    TFormPro *t = nullptr;
};

TEST_F(CadastroClassico, ProductWithTwoPackagingsAndTwoSuppliersReadsBackThroughTheProductModule)
{
    conf("conf_usa_dv_kor", "S");
    novo(QStringLiteral("AGUA MINERAL 500ML"));
    p("proref")->SetAsString(QStringLiteral("AG-500"));
    EXPECT_TRUE(t->DBEditProcod->isVisible());
    EXPECT_EQ(embalagem(QStringLiteral("UN"), QStringLiteral("7891000000017")), QStringList());
    t->EditUVEVAltura->SetText(QStringLiteral("2,5"));
    EXPECT_EQ(embalagem(QStringLiteral("FD")), QStringList());
    EXPECT_EQ(fornecedor(6, QStringLiteral("F6-1")), QStringList());
    t->cbFPEIPITipo->SetItemIndex(1);
    t->EditFPEIPI->SetText(QStringLiteral("3,5"));
    EXPECT_EQ(fornecedor(7, QStringLiteral("F7-1")), QStringList());
    EXPECT_EQ(grava(), QStringList());

    const int codigo = CodigoComDV(201);
    EXPECT_EQ(f(t->QueryPro, "procod")->AsInteger(), codigo);
    EXPECT_FALSE(t->DBEditProcod->isVisible());
    EXPECT_EQ(t->QueryPro.State(), dsBrowse);

    carrega(codigo);
    EXPECT_EQ(f(dm->QPro, "prodes")->AsString(), "AGUA MINERAL 500ML");
    EXPECT_EQ(f(dm->QPro, "prodesreduzida")->AsString(), "AGUA MINERAL 500M");
    EXPECT_EQ(f(dm->QPro, "protipo")->AsString(), "PR");
    EXPECT_EQ(f(dm->QEst, "estgenero")->AsString(), "22");
    ASSERT_EQ(dm->QUVE.RecordCount(), 2);
    const QStringList embalagens =
        noBanco(QStringLiteral("select string_agg(uvetipo || uvedes || ' ' || uvealtura || ' ' || uvecodbar, ',' "
                               "order by uvedes) from uve where uveprocod = %1")
                    .arg(codigo))
            .split(',');
    ASSERT_EQ(embalagens.size(), 2);
    EXPECT_EQ(embalagens[0].section(' ', 0, 1), "AFD 2.5");
    // The empty barcode was drawn from the product and packaging codes.
    EXPECT_EQ(embalagens[0].section(' ', 2).size(), 13);
    EXPECT_EQ(embalagens[1], "PUN 0 7891000000017");
    ASSERT_EQ(dm->QFPE.RecordCount(), 2);
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(fpeforparcod || fpetipo || fpecodproforn || fpeipitipovalor "
                                     "|| coalesce(fpeipi::text, '-'), ',' order by fpeforparcod) from fpe where "
                                     "fpeprocod = %1")
                          .arg(codigo)),
              "6PF6-1P-,7AF7-1V3.5");
    // The other companies got their rows from this company's row.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(estempparcod || ':' || estappcod || estcecod, ',' order by "
                                     "estempparcod) from est where estprocod = %1")
                          .arg(codigo)),
              "1:11,2:11,3:11");

    // The retail register's services take it as it is.
    TServicoCRUDProduto servico(dm.get());
    servico.Alterar();
    EXPECT_EQ(recusa([&] { servico.Gravar(); }), QString());
}

} // namespace
