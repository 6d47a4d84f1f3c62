#pragma once
// The classic product register open on the product database of the product
// tests (ApoioProduto.h), with the classification, units and suppliers its
// lookups and checks read, and the steps the tests repeat: a new product,
// typing a packaging or a supplier into its panel, saving.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormLote.h"
#include "registers/TFormPro.h"
#include "registers/tests/ApoioProduto.h"
#include "shell/RegistroTelas.h"

namespace kv::test {

struct CadastroClassico : BancoProduto {
    CadastroClassico()
    {
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'MARCA')");
        tdb.exec("insert into depp (deppcod, deppdes) values (1, 'BEBIDAS')");
        tdb.exec("insert into app (appcod, appdes) values (1, 'GERAL'), (2, 'OUTRA')");
        tdb.exec("insert into ce (cecod, cedes) values (1, 'PADRAO')");
        tdb.exec("insert into par (parcod, pardes, parfan) values (7, 'FORNECEDOR C', 'FC')");
        tdb.exec("insert into forn (forparcod) values (5), (6), (7)");
        tdb.exec("insert into unidade (uncod, undes) values ('UN', 'UNIDADE'), ('CX', 'CAIXA'), ('FD', 'FARDO')");
        tdb.exec("insert into pro (procod, prodes, prodesreduzida, proref, prodeppcod, promarcascod, proncm) values "
                 "(101, 'SUCO UVA 1L', 'SUCO UVA', 'R-200', 1, 1, '20096100')");
        tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpecodproforn, fpemult, "
                 "fpeqtmaster) values (1, 101, 5, 'P', 'A-101', 1, 1)");
        tdb.exec("update est set estforalinha = 'N', estdispfv = 'S', estdispven = 'S' where estprocod = 100;"
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 0) from est where estprocod = 100");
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
    // Leaves the product as if the screen had just been opened.
    void recomeca()
    {
        if (t->QueryPro.State() != dsBrowse)
            t->QueryPro.Cancel();
        t->QueryPro.CancelUpdates();
        abre(0);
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

} // namespace kv::test
