/*
 * Builds the damages screen and runs its one task. A product code is typed, or found through the
 * lookup on bbPro, and the product's stock figures for CodigoEmpresa are loaded into their fields.
 * Enter in the pending-quantity field then saves a new pending figure. Entering the code field
 * clears every figure and the remembered pending value, so a save can only follow a fresh load.
 * The pending value last read is kept in m_pendenteLido and passed to the save together with the
 * typed one. A successful save clears the figures again and returns focus to the product code.
 */
#include "stock/TFormAvarias.h"

#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/QuantidadesEstoque.h"

// The destructor resets this pointer only while it still points to the instance being destroyed.
TFormAvarias *FormAvarias = nullptr;

namespace {

// The product description expression used by both lookup queries, read as UTF-8 from
// kv::DescricaoProdutoSegmento.
QString descricao()
{
    return QString::fromUtf8(kv::DescricaoProdutoSegmento);
}

// Every '.' in the decimal's text becomes a ','. For example, a text of "12.5" shows as "12,5".
QString quantidade(const kv::Decimal &d)
{
    return d.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

TFormAvarias::TFormAvarias(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAvarias"));
    SetCaption(QStringLiteral("Avarias"));
    SetKeyPreview(true);
    resize(640, 300);

    // The bar gets no standard buttons from the list; only help and exit are added after it.
    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QStringLiteral("Avarias"));

    auto *corpo = new TPanel(this);
    corpo->SetName(QStringLiteral("PanelCorpo"));
    corpo->SetAlign(alClient);
    kv::RotuloEm(corpo, "Produto", 8, 8);
    EditPro = new TEdit(corpo);
    EditPro->SetName(QStringLiteral("EditPro"));
    EditPro->SetBounds(8, 24, 90, 24);
    EditPro->SetMaxLength(8);
    bbPro = new TBitBtn(corpo, QStringLiteral("..."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetHint(QStringLiteral("Listagem de Produtos"));
    bbPro->SetBounds(100, 24, 26, 24);
    EditProDes = new TEdit(corpo);
    EditProDes->SetName(QStringLiteral("EditProDes"));
    EditProDes->SetReadOnly(true);
    EditProDes->SetBounds(130, 24, 490, 24);
    EditQtde = kv::LeituraEm(corpo, "EditQtde", "Qtde", 8, 60, 110);
    EditQtdeRes = kv::LeituraEm(corpo, "EditQtdeRes", "Qtde Reservada", 130, 60, 110);
    EditQtdeBloq = kv::LeituraEm(corpo, "EditQtdeBloq", "Qtde Bloqueada", 252, 60, 110);
    EditQtdeDiverg = kv::LeituraEm(corpo, "EditQtdeDiverg", "Qtde Divergente", 374, 60, 120);
    EditQtdeDisp = kv::LeituraEm(corpo, "EditQtdeDisp", "Qtde Disponível", 8, 112, 110);
    EditMult = kv::LeituraEm(corpo, "EditMult", "Mult", 130, 112, 110);
    kv::RotuloEm(corpo, "Qtde Pendente", 252, 112);
    // Unlike the figures above, the pending quantity is a plain edit. It gets its own key, enter
    // and exit handlers below because it is the one field the user types into.
    EditQtdePend = new TEdit(corpo);
    EditQtdePend->SetName(QStringLiteral("EditQtdePend"));
    EditQtdePend->SetBounds(252, 127, 110, 24);

    // The lookup's own handlers come after the screen's entry rule; the
    // button (also when the code is left) searches or checks the code and
    // loads the figures of the product taken.
    EditPro->OnEnter = [this](TObject *s) { EditProEnter(s); };
    bbPro->OnClick = [this](TObject *s) {
        // The lookup either checks the code or searches, and it fills EditProDes and EditMult. An
        // empty description afterwards counts as no product, so the figures are not loaded.
        m_lookup->ExecutarLookup(s);
        if (!EditProDes->Text().isEmpty())
            CarregaQuantidades();
    };
    m_lookup = new TCriadorLookup(
        EditPro, {EditProDes, EditMult}, bbPro, [](QObject *, quint8 tipo, QString &sql) {
            // tipo 1 checks one typed code (procod = :0, limit 1). Any other tipo searches the
            // segment, brand and subsegment names joined with spaces, using like. Because of the
            // inner joins, a product lacking any of those rows is not found by either query.
            sql = tipo == 1 ? QStringLiteral("select ") + descricao()
                                  + QStringLiteral(" as prodes,proqem from pro join seg on segcod=prosegcod join marcas "
                                                   "on marcascod=promarcascod join sseg on ssegcod=prossegcod where "
                                                   "procod = :0 order by prodes limit 1 ")
                            : QStringLiteral("select procod,") + descricao()
                                  + QStringLiteral(" as prodes,proqem from pro join seg on segcod=prosegcod join marcas "
                                                   "on marcascod=promarcascod join sseg on ssegcod=prossegcod where "
                                                   "(segdes||' '||marcasdes||' '||ssegdes) like :0 order by prodes ");
        });
    // Keys other than Enter are filtered by SoNumero; Enter starts the save.
    EditQtdePend->OnKeyPress = [this](TObject *s, QChar &k) { EditQtdePendKeyPress(s, k); };
    EditQtdePend->OnEnter = [](TObject *s) { EntraCampo(s); };
    EditQtdePend->OnExit = [](TObject *s) { SaiCampo(s); };
    OnKeyPress = [this](TObject *s, QChar &k) {
        // The pending quantity keeps its Enter: it saves.
        if (ActiveControl() != EditQtdePend)
            TeclaPressionada(s, k);
    };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormAvarias::~TFormAvarias()
{
    if (FormAvarias == this)
        FormAvarias = nullptr;
}

void TFormAvarias::EditProEnter(TObject *Sender)
{
    // Clearing comes before the lookup's own enter handling. This keeps the figures and
    // m_pendenteLido from belonging to any code other than the one about to be typed.
    LimpaQuantidades();
    m_lookup->EditEnter(Sender);
}

void TFormAvarias::LimpaQuantidades()
{
    for (TEdit *e : {EditQtde, EditQtdeRes, EditQtdeBloq, EditQtdeDiverg, EditQtdeDisp, EditQtdePend})
        e->Clear();
    // From here until the next successful load, the save receives an empty m_pendenteLido.
    m_pendenteLido.reset();
}

void TFormAvarias::CarregaQuantidades()
{
    // A code that is no whole number is refused, never taken as none.
    const int produto = TextoParaInteiro(EditPro->Text());
    const auto q = kv::CarregaQuantidades(produto, CodigoEmpresa);
    // The fields are cleared after the load call, so a product that yields nothing leaves every
    // figure empty.
    LimpaQuantidades();
    if (!q)
        return;
    EditQtde->SetText(quantidade(q->qtde));
    EditQtdeRes->SetText(quantidade(q->reservada));
    EditQtdeBloq->SetText(quantidade(q->bloqueada));
    EditQtdeDiverg->SetText(quantidade(q->divergente));
    EditQtdeDisp->SetText(quantidade(q->disponivel));
    EditQtdePend->SetText(quantidade(q->pendente));
    // Set only on a successful load. GravaQuantidadePendente receives it alongside the typed
    // value.
    m_pendenteLido = q->pendente;
}

void TFormAvarias::EditQtdePendKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(VK_RETURN)) {
        SoNumero(Key);
        return;
    }
    // Enter is consumed here so it goes no further.
    Key = QChar();
    if (EditQtdePend->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe corretamente a quantidade."), 4);
        return;
    }
    // The field takes digits and a comma: "2,5" is no whole quantity and is
    // refused naming the field, not left to the run-time library's English.
    int qtde = 0;
    try {
        // A refusal arrives as TExcecaoEdit and is shown by TratarExcecaoEdit; nothing is saved.
        qtde = *kv::InteiroDoControle(EditQtdePend, QStringLiteral("Qtde Pendente"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // Zero is accepted; only negative values are refused.
    if (qtde < 0) {
        Mensagem(QStringLiteral("Informe corretamente a quantidade."), 4);
        return;
    }
    // Only the reply 6 goes on to save. Any other reply leaves the field as typed.
    if (Mensagem(QStringLiteral("Deseja realmente atualizar a quantidade pendente?"), 16) != 6)
        return;
    try {
        kv::GravaQuantidadePendente(TextoParaInteiro(EditPro->Text()), CodigoEmpresa, qtde, m_pendenteLido);
    } catch (const Exception &e) {
        // Refused: the screen stays as the user left it.
        Mensagem(e.message(), 4);
        return;
    }
    // After the save the figures are cleared. Another Enter in the now empty field is refused
    // until the product is loaded again.
    LimpaQuantidades();
    Mensagem(QStringLiteral("Quantidade alterada."), 8);
    EditPro->setFocus();
}
