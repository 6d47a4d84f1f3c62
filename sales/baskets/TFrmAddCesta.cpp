/*
 * Puts one basket's products into an order through ICestaPedido. Leaving the basket field with a
 * changed code, or choosing a basket in the lookup, validates it and loads its products into
 * QCesta. The user then marks rows by double click, space or the mark column's title. Incluir
 * hands the basket code, the quantity text and the marked rows to IncluiCestaNoPedido; the dialog
 * closes on success, and on failure the focus goes to the field that the call names.
 */
#include "sales/baskets/TFrmAddCesta.h"

#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/TGridCustomizado.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/baskets/InclusaoCesta.h"
#include "sales/orders/ICestaPedido.h"

#include <memory>

namespace {

// The description for a typed basket code, and the description search used by the lookup, both
// bound through :0.
const char *const kSQLCodigo = "select cesta_descricao from cesta where cesta_id=:0";
const char *const kSQLBusca =
    "select cesta_id,cesta_descricao from cesta where cesta_descricao like :0 order by cesta_descricao";

} // namespace

TFrmAddCesta::TFrmAddCesta(ICestaPedido &pedido, QWidget *parent) : TForm(parent), m_pedido(pedido)
{
    SetName(QStringLiteral("FrmAddCesta"));
    SetCaption(QStringLiteral("Incluir Cesta"));
    SetKeyPreview(true);
    resize(620, 420);

    auto *rotuloCesta = new TLabel(this, QStringLiteral("Cesta"));
    rotuloCesta->SetBounds(8, 8, 60, 16);
    EditCesta = new TEdit(this);
    EditCesta->SetName(QStringLiteral("EditCesta"));
    EditCesta->SetBounds(8, 26, 60, 22);
    bbCesta = new TBitBtn(this);
    bbCesta->SetName(QStringLiteral("bbCesta"));
    bbCesta->SetBounds(70, 26, 24, 22);
    bbCesta->setFocusPolicy(Qt::NoFocus);
    EditCestaDes = new TEdit(this);
    EditCestaDes->SetName(QStringLiteral("EditCestaDes"));
    EditCestaDes->SetReadOnly(true);
    EditCestaDes->SetBounds(96, 26, 340, 22);
    auto *rotuloQtde = new TLabel(this, QStringLiteral("Qtde"));
    rotuloQtde->SetBounds(444, 8, 60, 16);
    EditQtde = new TEdit(this);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->SetBounds(444, 26, 60, 22);
    SbIncluir = new TSpeedButton(this, QStringLiteral("&Incluir no Pedido"));
    SbIncluir->SetName(QStringLiteral("SbIncluir"));
    SbIncluir->setGeometry(8, 56, 160, 28);

    // The product query is prepared before the data source and grid are bound to it.
    kv::PreparaProdutosCesta(QCesta);
    DsCesta.SetDataSet(&QCesta);
    GroupBox1 = new TGroupBox(this, QStringLiteral("Produtos"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(8, 90, 604, 320);
    DBGrid1 = new TDBGrid(GroupBox1);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(8, 20, 588, 292);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DsCesta);
    // The mark's title starts as "X": the first click unmarks every row.
    const char *const colunas[][2] = {{"chk", "X"}, {"ci_pro_id", "Produto"}, {"prodes", "."}, {"ci_qtde", "Qtde"}};
    for (const auto &c : colunas)
        DBGrid1->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromLatin1(c[1]));
    if (TColumn *descricao = DBGrid1->Columns(2))
        descricao->SetWidth(380);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    // The handler leaves the close flag alone, so closing always goes ahead, with the product list
    // closed first.
    OnCloseQuery = [this](TObject *, bool &) { QCesta.Close(); };

    EditCesta->OnEnter = [this](TObject *) {
        SaiCampoCodigo(EditCesta, {EditCestaDes});
        EntraCampo(EditCesta);
        // Stored without leading zeros, so typing "007" where "7" was counts as unchanged when
        // leaving the field.
        m_codigoEntrada = TiraZerosEsquerda(EditCesta->Text());
    };
    EditCesta->OnChange = [this](TObject *) { VerificaCodigoAlterado(EditCesta, {EditCestaDes}); };
    EditCesta->OnKeyPress = [this](TObject *, QChar &k) {
        // The search helper may consume the key (space opens the lookup); only a key it leaves is
        // filtered to digits.
        EspacoBusca(EditCesta, k, nullptr, bbCesta);
        if (!k.isNull())
            SoNumero(k);
    };
    EditCesta->OnExit = [this](TObject *s) { EditCestaExit(s); };
    bbCesta->OnClick = [this](TObject *s) { bbCestaClick(s); };
    EditQtde->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, EditQtde->Text(), false, false); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    SbIncluir->OnClick = [this](TObject *s) { SbIncluirClick(s); };
}

TFrmAddCesta::~TFrmAddCesta() = default;

void TFrmAddCesta::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
}

void TFrmAddCesta::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    TeclaForm(nullptr, Key, nullptr, this);
}

void TFrmAddCesta::CarregaProdutos()
{
    kv::AbreProdutosCesta(QCesta, EditCesta->Text());
}

void TFrmAddCesta::EditCestaExit(TObject *)
{
    SaiCampo(EditCesta);
    // An unchanged code is not validated again and its products are not reloaded; only the
    // description text is stored.
    if (TiraZerosEsquerda(EditCesta->Text()) == m_codigoEntrada) {
        GuardaTextos(kv::Edits({EditCestaDes}), QStringLiteral("p"));
        return;
    }
    m_codigoEntrada = TiraZerosEsquerda(EditCesta->Text());
    // Products load only when the code validates, so an unknown code leaves the previous list in
    // place.
    if (ValidaCodigo(nullptr, EditCesta, {EditCestaDes}, QString::fromLatin1(kSQLCodigo),
                     QString::fromLatin1(kSQLBusca), bbCesta, true, false))
        CarregaProdutos();
}

void TFrmAddCesta::bbCestaClick(TObject *)
{
    if (Localiza(nullptr, {EditCesta}, {EditCestaDes}, QString::fromLatin1(kSQLBusca), false, true, false)) {
        // The chosen code is recorded so that leaving the field afterwards does not validate and
        // reload it again.
        m_codigoEntrada = TiraZerosEsquerda(EditCesta->Text());
        CarregaProdutos();
    }
}

void TFrmAddCesta::DBGrid1DblClick(TObject *)
{
    kv::AlternaMarcaProdutoCesta(QCesta);
}

void TFrmAddCesta::DBGrid1KeyPress(TObject *Sender, QChar &Key)
{
    // Space marks or unmarks the row, just like a double click.
    if (Key == QLatin1Char(' '))
        DBGrid1DblClick(Sender);
}

void TFrmAddCesta::DBGrid1TitleClick(TColumn *Column)
{
    if (Column == DBGrid1->Columns(0)) {
        Aguarde(2);
        // The title alternates between "X" and a blank and marks every row with the new value.
        const QString marca = Column->Title()->Caption() != QLatin1String("X") ? QStringLiteral("X")
                                                                                : QStringLiteral(" ");
        Column->Title()->SetCaption(marca);
        try {
            kv::MarcaProdutosCesta(QCesta, marca);
        } catch (...) {
            FechaAguarde();
            throw;
        }
        FechaAguarde();
        return;
    }
    // Any other column searches its own values, using the title as the prompt.
    LocalizaNaColuna(Column, QStringLiteral("Busca de Produtos"), Column->Title()->Caption(),
                     QStringLiteral("Produto não encontrado."));
}

void TFrmAddCesta::SbIncluirClick(TObject *)
{
    kv::FocoCesta foco = kv::FocoCesta::Nenhum;
    // The call reports through foco which field was rejected; Nenhum leaves the focus where it is.
    if (kv::IncluiCestaNoPedido(m_pedido, QCesta, EditCesta->Text(), EditQtde->Text(), &foco)) {
        Close();
        return;
    }
    if (foco == kv::FocoCesta::Cesta)
        EditCesta->SetFocus();
    else if (foco == kv::FocoCesta::Quantidade)
        EditQtde->SetFocus();
}

namespace kv {

void MostraInclusaoCesta(ICestaPedido &pedido)
{
    // Released when it closes, also when showing it fails.
    std::unique_ptr<TFrmAddCesta> dialogo(new TFrmAddCesta(pedido));
    dialogo->ShowModal();
}

} // namespace kv
