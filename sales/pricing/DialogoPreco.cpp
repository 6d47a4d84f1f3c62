#include "sales/pricing/DialogoPreco.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/TPercValorEdits.h"

#include <QDate>

#include <memory>

namespace kv {

Decimal ValorEdit(const EditBase *e)
{
    return TextoParaValor(e->Text());
}

void MostraEdit(EditBase *e, const Decimal &v, const char16_t *mascara)
{
    e->SetText(v.format(mascara));
}

void MostraPercentual(EditBase *e, const Decimal &v)
{
    MostraEdit(e, v, u"#,##0.00");
}

void RecalculaAoSair(EditBase *e, std::function<void()> recalcula)
{
    auto entrada = std::make_shared<QString>();
    e->OnEnter = [e, entrada](TObject *) {
        *entrada = e->Text();
        EntraCampo(e);
    };
    e->OnExit = [e, entrada, recalcula = std::move(recalcula)](TObject *) {
        SaiCampo(e);
        if (e->Text() != *entrada)
            recalcula();
    };
    e->OnKeyPress = [](TObject *, QChar &key) {
        if (!key.isDigit() && key != QLatin1Char(',') && key != QChar(8))
            key = QChar();
    };
}

void LigaValorCompra(EditBase *compra, std::vector<TPercValorEdits *> entrada, std::function<void()> recalcula)
{
    auto anterior = std::make_shared<QString>();
    compra->OnEnter = [compra, anterior](TObject *) {
        *anterior = compra->Text();
        EntraCampo(compra);
    };
    compra->OnExit = [compra, anterior, entrada = std::move(entrada), recalcula = std::move(recalcula)](TObject *) {
        SaiCampo(compra);
        if (compra->Text() != *anterior) {
            const Decimal valor = ValorEdit(compra);
            for (TPercValorEdits *par : entrada)
                MostraEdit(par->Valor(), PercentualDe(ValorEdit(par->Percentual()), valor));
        }
        recalcula();
    };
}

void PreencheEntradas(TPoliticaCusto &custo, const EditsEntrada &edits)
{
    custo.VlCompra = ValorEdit(edits.compra);
    custo.VlIPI = ValorEdit(edits.ipi);
    custo.VlFrete = ValorEdit(edits.frete);
    custo.VlOutrasDesp = ValorEdit(edits.outrasDesp);
    custo.VlOutrasDespForn = ValorEdit(edits.outrasDespForn);
    custo.VlDesc = ValorEdit(edits.desconto);
    custo.VlST = ValorEdit(edits.st);
}

void CarregaUltimaEntrada(int produto, const EditsUltimaEntrada &edits)
{
    const QVariantList r =
        RetornaValor(QStringLiteral(R"(select estdtultentr,estqtdeultentr,estnfultentr ,estserieultentr,estforparcodultentr ,estvlnfultentr,pardes from est left join par on parcod = estforparcodultentr where estempparcod = :0 and estprocod = :1)"),
                     QVariantList{CodigoEmpresa, produto})
            .toList();
    if (r.size() < 7)
        return;
    edits.data->SetText(r[0].toDate().toString(QStringLiteral("dd/MM/yyyy")));
    edits.nota->SetText(r[2].toString());
    edits.serie->SetText(r[3].toString());
    edits.fornecedor->SetText(r[4].toString());
    edits.nomeFornecedor->SetText(r[6].toString());
}

BotoesConfirmacao CriaBotoesConfirmacao(TForm *form, int *resultado)
{
    BotoesConfirmacao b;
    b.ok = new TBitBtn(form, QStringLiteral("OK"));
    b.ok->setObjectName(QStringLiteral("bbOK"));
    b.ok->OnClick = [form, resultado](TObject *) {
        *resultado = 1;
        form->Close();
    };
    b.cancelar = new TBitBtn(form, QStringLiteral("&Cancelar"));
    b.cancelar->setObjectName(QStringLiteral("BitBtn1"));
    b.cancelar->OnClick = [form, resultado](TObject *) {
        *resultado = 0;
        form->Close();
    };
    auto digitou = std::make_shared<bool>(false);
    form->SetKeyPreview(true);
    form->OnKeyDown = [form, resultado, ok = b.ok, digitou](TObject *, quint16 &key, TShiftState) {
        if (key != VK_ESCAPE) {
            *digitou = true;
            return;
        }
        key = 0;
        if (!ok->isEnabled() && *digitou &&
            Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != mrYes)
            return;
        *resultado = 0;
        form->Close();
    };
    form->OnKeyPress = [](TObject *sender, QChar &key) { TeclaPressionada(sender, key); };
    return b;
}

} // namespace kv
