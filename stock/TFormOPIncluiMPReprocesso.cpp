/*
 * Builds a small dialog for choosing one raw material from the company's reprocessing stock, along
 * with its equivalent quantity. A TCriadorLookup bound to the product code fills the description,
 * packaging, unit, available reprocessing quantity, purchase cost and reference from SQL built on
 * kColunasReprocesso. A caller may prefill the dialog with Preenche and may set NaComposicao. OK
 * validates the input, then sets Tomado and mrOk, and Escolhida reads the fields back into a
 * kv::MateriaPrimaReprocesso.
 */
#include "stock/TFormOPIncluiMPReprocesso.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/ControlesProducao.h"

namespace {

// Shared tail of both lookup queries, running from the select list through the joins. %1 becomes
// the company code. Only products whose stock row for that company has a reprocessing quantity
// above zero, with packaging of type 'P', come back. It ends in a space so the where clause can be
// appended directly.
const char *const kColunasReprocesso =
    "prodes as Descrição ,uvecod as Emb ,uvedes as Embalagens ,uveun as UN ,estqtdereprocesso as Qtde_Reprocesso "
    ",estcustocompra as Custo_Compra ,Proref as Referencia from pro join est on estprocod = procod and estempparcod "
    "= %1 and estqtdereprocesso > 0 join uve on estprocod = uveprocod and uvetipo = 'P' join marcas on marcascod = "
    "promarcascod ";

} // namespace

TFormOPIncluiMPReprocesso::TFormOPIncluiMPReprocesso(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormOPIncluiMPReprocesso"));
    SetCaption(QStringLiteral("Incluir Matéria Prima de Reprocesso"));
    SetKeyPreview(true);
    resize(640, 210);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("INCLUIR MATERIA PRIMA DE REPROCESSO [v17.06.28.01]"));
    EditProCod = kv::EditRotuladoEm(this, "EditProCod", "Produto", 8, 40, 80);
    bbPro = kv::BotaoBusca(this, "bbPro", 90, 56);
    EditProDes = kv::EditRotuladoEm(this, "EditProDes", "Descrição", 120, 40, 300, true);
    EditUveDes = kv::EditRotuladoEm(this, "EditUveDes", "Embalagem", 428, 40, 140, true);
    EditUN = kv::EditRotuladoEm(this, "EditUN", "UN", 576, 40, 50, true);
    EditQtdeDisp = kv::EditRotuladoEm(this, "EditQtdeDisp", "Qtde Reprocesso Disp.", 8, 88, 150, true);
    EditEstCustoCompra = kv::EditRotuladoEm(this, "EditEstCustoCompra", "Custo Compra", 170, 88, 120, true);
    EditQtdeEquivalente = kv::EditRotuladoEm(this, "EditQtdeEquivalente", "Qtde Equivalente", 302, 88, 130);
    EditUveCod = kv::EditOcultoEm(this, "EditUveCod");
    EditProRef = kv::EditOcultoEm(this, "EditProRef");
    bbImprExtPro = new TBitBtn(this, QStringLiteral("&OK"));
    bbImprExtPro->SetName(QStringLiteral("bbImprExtPro"));
    bbImprExtPro->SetBounds(420, 150, 100, 30);
    bbCancelar = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    bbCancelar->SetBounds(528, 150, 100, 30);

    // EditUveCod and EditProRef are hidden edits that only hold lookup results; Escolhida later
    // reads EditProRef as the reference.
    m_lookup = new TCriadorLookup(
        EditProCod, {EditProDes, EditUveCod, EditUveDes, EditUN, EditQtdeDisp, EditEstCustoCompra, EditProRef}, bbPro,
        [](QObject *, quint8 tipo, QString &sql) {
            const QString colunas = QString::fromUtf8(kColunasReprocesso).arg(CodigoEmpresa);
            // Type 1 looks up the exact code typed. Any other type searches by description, puts
            // procod in front as the Código column, orders by description and returns at most 100
            // rows.
            sql = tipo == 1 ? QStringLiteral("Select ") + colunas + QStringLiteral("where procod = :0")
                            : QStringLiteral("Select procod as Código,") + colunas
                                  + QStringLiteral("where prodes like :0 order by Descrição limit 100");
        });
    EditQtdeEquivalente->OnKeyPress = [this](TObject *, QChar &k) {
        FiltraValor(k, EditQtdeEquivalente->Text(), false, false);
    };
    bbImprExtPro->OnClick = [this](TObject *s) { bbImprExtProClick(s); };
    bbCancelar->OnClick = [this](TObject *) { SetModalResult(mrCancel); };
    // Escape is swallowed by setting the key to 0 and closes the dialog without going through OK,
    // so Tomado stays false.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE) {
            k = 0;
            Close();
        }
    };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
}

TFormOPIncluiMPReprocesso::~TFormOPIncluiMPReprocesso() = default;

void TFormOPIncluiMPReprocesso::Preenche(int codigo, const kv::Decimal &quantidade)
{
    // A code of zero or less leaves the dialog untouched, so the quantity is not filled either.
    if (codigo <= 0)
        return;
    EditProCod->SetText(QString::number(codigo));
    // Fills the read-only fields now, so Escolhida returns them even if the user presses OK
    // without leaving the code field.
    m_lookup->ExecutarLookup(EditProCod);
    // Written with up to six decimals and no trailing zeros.
    EditQtdeEquivalente->SetText(quantidade.format(u"0.######"));
}

void TFormOPIncluiMPReprocesso::bbImprExtProClick(TObject *)
{
    const QString codigo = EditProCod->Text().trimmed();
    // Checks run in order: product, quantity, composition. The first failure shows a message,
    // focuses its field and leaves the dialog open with Tomado unchanged.
    if (codigo.isEmpty() || StrToInt(codigo) <= 0) {
        Mensagem(QStringLiteral("Informe o Produto"), 4);
        EditProCod->SetFocus();
        return;
    }
    const std::optional<kv::Decimal> qtde = kv::NumeroDoEdit(EditQtdeEquivalente);
    // A quantity that NumeroDoEdit cannot read, zero, or a negative value is refused.
    if (!qtde || *qtde <= kv::Decimal()) {
        Mensagem(QStringLiteral("Informe a Quantidade Equivalente"), 4);
        EditQtdeEquivalente->SetFocus();
        return;
    }
    // NaComposicao is optional; when it is unset, no composition check is made.
    if (NaComposicao && NaComposicao(StrToInt(codigo))) {
        Mensagem(QStringLiteral("Esse produto já faz parte da composição do produção e não pode ser alterado"), 4);
        EditProCod->SetFocus();
        return;
    }
    Tomado = true;
    SetModalResult(mrOk);
}

kv::MateriaPrimaReprocesso TFormOPIncluiMPReprocesso::Escolhida() const
{
    kv::MateriaPrimaReprocesso mp;
    mp.codigo = StrToInt(EditProCod->Text().trimmed());
    mp.descricao = EditProDes->Text();
    mp.referencia = EditProRef->Text();
    mp.embalagem = EditUveDes->Text();
    mp.disponivel = kv::NumeroDoEdit(EditQtdeDisp).value_or(kv::Decimal());
    mp.equivalente = kv::NumeroDoEdit(EditQtdeEquivalente).value_or(kv::Decimal());
    // The cost stays optional; unlike the two quantities, it is not turned into zero when the
    // field holds no number.
    mp.custoCompra = kv::NumeroDoEdit(EditEstCustoCompra);
    return mp;
}
