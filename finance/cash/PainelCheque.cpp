/*
 * Builds and drives the cheque screens' shared layout: a grid of documents with a status bar for
 * the total, and a cheque group. The group's account lookup proposes the next cheque number and
 * the issuer. Mostra loads a stored cheque by finding its register from bank, account and agency,
 * letting the lookup fill the register's details, then overwriting the cheque's own fields with
 * the stored values.
 */
#include "finance/cash/PainelCheque.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "finance/cash/ChequeProprio.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

#include <utility>

namespace kv {

void PainelCheque::Limpa() const
{
    for (TEdit *e : {EditCxCod, EditCxDes, EditValor, EditJuros, EditNCheque, EditAg, EditCC, EditEmitente,
                     EditNominal})
        e->SetText(QString());
}

void PainelCheque::Mostra(const ChequeProprio &c) const
{
    EditValor->SetText(c.valor.format(u"#0.00"));
    EditJuros->SetText(c.juros.format(u"#0.00"));
    // The account the cheque was drawn on, when it still exists.
    const int caixa = RetornaValor(QStringLiteral("select cxcod from cx where cxbancod=:0 and cxcc = :1 and cxag=:2"),
                                   QVariantList{c.banco, c.contaCorrente, c.agencia})
                          .toInt();
    // With no matching register the code stays empty and the lookup is skipped. When one is found,
    // the lookup runs first, so the stored number, agency, account, issuer and payee set below
    // replace what it proposed.
    EditCxCod->SetText(caixa > 0 ? QString::number(caixa) : QString());
    if (caixa > 0)
        lookupCx->ExecutarLookup(EditCxCod);
    bool ok = false;
    const int numero = c.numero.toInt(&ok);
    // A numeric number is zero-padded to six digits ("42" becomes "000042"); any other text is
    // shown as stored.
    EditNCheque->SetText(ok ? QString::number(numero).rightJustified(6, QLatin1Char('0')) : c.numero);
    EditAg->SetText(c.agencia);
    EditCC->SetText(c.contaCorrente);
    EditEmitente->SetText(c.emitente);
    EditNominal->SetText(c.nominal);
}

void PainelCheque::MostraTotal(const QString &texto) const
{
    // Panel 1 is the 200-wide value panel; panel 0 keeps the caption.
    barra->Panels(1)->SetText(texto);
}

TProvedorSQL ProvedorContaCheque(bool nominal)
{
    // The company is fixed into the SQL when the provider is built, unlike the register block's
    // provider, which reads it at each lookup.
    const QString empresa = QString::number(CodigoEmpresa);
    // cxcheque+1 proposes the number after the register's last cheque; the optional empty payee
    // clears the payee edit.
    const QString colunas = QStringLiteral("cxdes,cxcheque+1 as cxcheque,cxag,cxcc,pardes as emitente")
                            + (nominal ? QStringLiteral(",'' as nominal") : QString());
    // The one-row subquery on the company's partner joins on 1=1, so each register row carries the
    // company's name as issuer.
    const QString origem = QStringLiteral(" from cx right join (select pardes from par where parcod=") + empresa
                           + QStringLiteral(") as emit on 1=1 where ");
    return ProvedorSQL(QStringLiteral("select ") + colunas + origem + QStringLiteral("cxcod=:0"),
                       QStringLiteral("select cxcod,") + colunas + origem
                           + QStringLiteral("cxdes like :0 order by cxdes;"));
}

PainelCheque CriaPainelCheque(QWidget *form, TDataSource *documentos, bool marcacao, int y)
{
    PainelCheque p;
    auto *lista = new TGroupBox(form, QStringLiteral("Documentos a Pagar"));
    lista->SetName(QStringLiteral("GroupDocumentos"));
    lista->setGeometry(0, y, 1000, 260);
    p.grade = GradeEm(lista, "DBGrid1", documentos, 8, 18, 984, 200, {});
    const std::pair<const char *, const char *> colunas[] = {
        {"check", " "},          {"pardes", "Parceiro"},    {"docdvenc", "Dt.Venc"},
        {"doctccod", "Cod.Cob"}, {"tcdes", "Cobrança"},     {"doc_notafiscal", "N.Fiscal"},
        {"docnum", "Doc/Cheque"}, {"docv", "Valor"},        {"docobs", "Observação"},
        {"docbancod", "Cod.Banco"}, {"docag", "Agência"},   {"doccc", "C.Corr"},
        {"docdesc", "Desconto"}, {"docjuros", "Juros"},     {"docdescb", "Desc.B"},
        {"docjurosb", "Juros.B"}, {"doccod", "Cod.Doc"},    {"doc_cart_codigo", "Carteira"},
        {"doc_d_competencia", "Dt.Compet"}};
    for (const auto &[campo, titulo] : colunas) {
        // The cancellation lists without marks and remarks.
        const QLatin1String nome(campo);
        if (!marcacao && (nome == QLatin1String("check") || nome == QLatin1String("docobs")))
            continue;
        p.grade->AddColumn(nome)->Title()->SetCaption(QString::fromUtf8(titulo));
    }
    p.barra = new TStatusBar(lista);
    p.barra->SetName(QStringLiteral("StatusBar1"));
    p.barra->setGeometry(8, 222, 984, 24);
    p.barra->AddPanel(300);
    p.barra->AddPanel(200);
    p.barra->Panels(0)->SetText(QStringLiteral("Total Documentos a Pagar"));

    auto *painel = new TGroupBox(form, QStringLiteral("Cheque"));
    painel->SetName(QStringLiteral("GroupCheque"));
    // The cheque group starts 4 pixels below the 260-high list.
    painel->setGeometry(0, y + 264, 1000, 130);
    const CodigoBusca cx = CodigoComBusca(painel, "EditCxCod", "Caixa/Banco", 8, 16);
    p.EditCxCod = cx.codigo, p.EditCxDes = cx.descricao, p.bbCx = cx.botao;
    p.bbCx->SetName(QStringLiteral("bbCx"));
    p.EditValor = TextoFiltroEm(painel, "EditValor", "Valor", 440, 16, 100);
    p.EditJuros = TextoFiltroEm(painel, "EditJuros", "Juros", 550, 16, 90);
    // Interest is shown but not typed.
    p.EditJuros->SetReadOnly(true);
    p.EditNCheque = TextoFiltroEm(painel, "EditNCheque", "N.Cheque", 650, 16, 80);
    p.EditAg = TextoFiltroEm(painel, "EditAg", "Agência", 740, 16, 80);
    p.EditCC = TextoFiltroEm(painel, "EditCC", "C.Corr", 830, 16, 100);
    p.EditEmitente = TextoFiltroEm(painel, "EditEmitente", "Emitente", 8, 62, 420);
    p.EditNominal = TextoFiltroEm(painel, "EditNominal", "Nominal a:", 440, 62, 490);
    // The edits after the code take the provider's columns in order: description, next number,
    // agency, account, issuer, payee.
    p.lookupCx = new TCriadorLookup(
        p.EditCxCod, {p.EditCxDes, p.EditNCheque, p.EditAg, p.EditCC, p.EditEmitente, p.EditNominal}, p.bbCx,
        ProvedorContaCheque(true));
    (new TCompCtrl(p.EditValor))->AceitarNumeros();
    (new TCompCtrl(p.EditNCheque))->AceitarDigitos();
    // The cheque's columns.
    p.EditAg->SetMaxLength(10);
    p.EditCC->SetMaxLength(10);
    p.EditEmitente->SetMaxLength(40);
    p.EditNominal->SetMaxLength(254);
    return p;
}

} // namespace kv
