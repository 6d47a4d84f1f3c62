/*
 * Maintains sales quotas, a quantity per seller and product, in the cota_venda table. CarregaCotas
 * opens QueryCota with all quotas, or with those of the seller typed in the filter. The grid edits
 * seller, product and quantity, while QueryCotaCalcFields looks up each row's seller and product
 * names. Updates are cached and sent through UsCota, keyed by seller and product, after every post
 * and every delete. mostraEstado runs on each state change; it sets the buttons and locks the
 * filter while a row is being inserted or edited.
 */
#include "commercial/goals/TFrmCota_Venda.h"

#include "commercial/goals/CampoVendedor.h"
#include "commercial/goals/RotinasMeta.h"
#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFrmCota_Venda *FrmCota_Venda = nullptr;

namespace tfrmcotavenda {

// Maps a seller code bound to :0 to its name; it serves the calculated name, the filter field and
// the grid's code check.
const char *const kVendedorPorCodigo = "select pardes from rca join par on rcaparcod=:0 and rcaparcod=parcod";
const char *const kVendedorBusca = "select rcaparcod as Codigo,pardes as Vendedor from rca join par on pardes like :0 "
                                   "and rcaparcod=parcod order by pardes";
// Grid columns that hold typed codes; columns 1 and 3 show their names.
constexpr int kColunaVendedor = 0;
constexpr int kColunaProduto = 2;

// The product's description in the current company (bound, not spliced).
QString produtoPorCodigo()
{
    // The company code is spliced in as a number on each call, so the current company applies; the
    // description joins the segment, brand and subsegment names.
    return QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as descrição from est "
                          "join pro on procod=:0 and estprocod=procod and estempparcod=")
           + QString::number(CodigoEmpresa)
           + QStringLiteral(" join seg on segcod=prosegcod join marcas on marcascod=promarcascod join sseg on "
                            "ssegcod=prossegcod");
}

// Searches by that joined description with a LIKE pattern in :0 and returns code, description and
// reference.
QString produtoBusca()
{
    return QStringLiteral("select estprocod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as descrição,"
                          "proref from est join pro on estprocod=procod and estempparcod=")
           + QString::number(CodigoEmpresa)
           + QStringLiteral(" join seg on segcod=prosegcod join marcas on marcascod=promarcascod join sseg on "
                            "ssegcod=prossegcod where cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) like "
                            ":0 order by (segdes||' '||marcasdes||' '||ssegdes)");
}

} // namespace tfrmcotavenda

TFrmCota_Venda::TFrmCota_Venda(QWidget *parent) : TFormBase(parent)
{
    using namespace tfrmcotavenda;
    SetName(QStringLiteral("FrmCota_Venda"));
    SetCaption(QStringLiteral("Cotas de Venda"));
    SetKeyPreview(true);
    resize(860, 560);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    // The print button has nothing to print yet.
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    PanelFiltro = new TPanel(this);
    PanelFiltro->SetName(QStringLiteral("PanelFiltro"));
    PanelFiltro->SetHeight(50);
    PanelFiltro->SetAlign(alTop);
    const kv::CodigoBusca vendedor = kv::CodigoComBusca(PanelFiltro, "EditVen", "Vendedor", 8, 4);
    EditVen = vendedor.codigo;
    bbVen = vendedor.botao;
    EditVenDes = vendedor.descricao;
    bbVen->SetName(QStringLiteral("bbVen"));
    EditVenDes->SetWidth(320);

    QueryCota.SetName(QStringLiteral("QueryCota"));
    QueryCota.SetDatabase(vuzov);
    // Row changes are cached and applied through UsCota, which writes the three cota_venda columns
    // and finds the row by seller and product.
    QueryCota.SetCachedUpdates(true);
    QueryCota.SetUpdateObject(&UsCota);
    kv::DefineAtualizacao(UsCota, QStringLiteral("cota_venda"),
                          {QStringLiteral("cv_ven_id"), QStringLiteral("cv_pro_id"), QStringLiteral("cv_qtde")},
                          {QStringLiteral("cv_ven_id"), QStringLiteral("cv_pro_id")});
    DsCota.SetDataSet(&QueryCota);
    // Calculated name columns, filled row by row in QueryCotaCalcFields.
    QueryCota.AddField(QStringLiteral("vendedor"), ftString, fkCalculated, 254);
    QueryCota.AddField(QStringLiteral("Produto"), ftString, fkCalculated, 254);
    QueryCota.OnCalcFields = [this](TDataSet *d) { QueryCotaCalcFields(d); };
    QueryCota.OnNewRecord = [](TDataSet *d) { LimpaCodigo(d->FieldByName(QStringLiteral("cv_ven_id"))); };
    // Each post is written at once through GravaPendentes.
    QueryCota.AfterPost = [this](TDataSet *) { GravaPendentes(&DsCota, false); };
    QueryCota.BeforeDelete = [this](TDataSet *d) { QueryCotaBeforeDelete(d); };
    // A confirmed delete is written at once, and the buttons are refreshed.
    QueryCota.AfterDelete = [this](TDataSet *) {
        GravaDados(&DsCota);
        mostraEstado();
    };
    QueryCota.AfterCancel = [this](TDataSet *) { mostraEstado(); };
    DsCota.OnStateChange = [this](TDataSource *) { mostraEstado(); };

    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DsCota);
    // Typed columns are white and editable; name columns use the info color and are read-only.
    const struct {
        const char *campo, *titulo;
        int largura;
        bool digitada;
    } colunas[] = {{"cv_ven_id", "Vendedor", 80, true},
                   {"vendedor", "Nome do Vendedor", 220, false},
                   {"cv_pro_id", "Produto", 80, true},
                   {"Produto", "Descrição do Produto", 280, false},
                   {"cv_qtde", "Qtde", 80, true}};
    for (const auto &c : colunas) {
        TColumn *coluna = DBGrid1->AddColumn(QString::fromLatin1(c.campo));
        coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        coluna->SetColor(c.digitada ? clWindow : clInfoBk);
        coluna->SetReadOnly(!c.digitada);
    }
    // Remembers the code on entering a code column, so that DBGrid1ColExit can skip the check when
    // it is left unchanged.
    DBGrid1->OnColEnter = [this](TObject *) {
        const int coluna = DBGrid1->SelectedIndex();
        if (coluna == kColunaVendedor || coluna == kColunaProduto)
            GuardaCampo(DBGrid1->SelectedField());
    };
    // The grid's own keys for its rows: Insert, or Down past the last row,
    // adds one; Ctrl+Delete removes the current one (after the question).
    DBGrid1->OnKeyDown = [this](TObject *, quint16 &k, TShiftState shift) {
        // ultima holds on an empty list or on the last record.
        const bool ultima = QueryCota.IsEmpty() || QueryCota.RecNo() == QueryCota.RecordCount();
        // Down adds a row only while no row is being edited, so it does not append on top of one
        // still open.
        if (k == VK_INSERT || (k == VK_DOWN && ultima && !kv::EmEdicao(&QueryCota))) {
            k = 0;
            QueryCota.Append();
        } else if (k == VK_DELETE && (shift & ssCtrl) && !QueryCota.IsEmpty()) {
            k = 0;
            QueryCota.Delete();
        }
    };
    DBGrid1->OnColExit = [this](TObject *s) { DBGrid1ColExit(s); };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };

    kv::CampoVendedor filtro;
    filtro.porCodigo = QString::fromLatin1(kVendedorPorCodigo);
    filtro.busca = QString::fromLatin1(kVendedorBusca);
    // Choosing a seller in the filter reloads the quotas.
    filtro.aoEscolher = [this] { CarregaCotas(); };
    kv::LigaCampoVendedor(EditVen, EditVenDes, bbVen, filtro);

    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        // Loads the quotas on show, with whatever the filter holds.
        CarregaCotas();
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsCota, k, nullptr, this); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        // Posts a pending row before the form's close handling.
        kv::PostaAoFechar(QueryCota);
        FechaForm(this, &QueryCota);
        TFormBase::FormClose(s, a);
    };
}

TFrmCota_Venda::~TFrmCota_Venda()
{
    if (FrmCota_Venda == this)
        FrmCota_Venda = nullptr;
}

void TFrmCota_Venda::mostraEstado()
{
    HabilitaBotoesDireitos(&DsCota, this);
    // The filter is locked while a row is inserted or edited, so the list cannot be reloaded under
    // an unsaved row.
    PanelFiltro->SetEnabled(QueryCota.State() != dsInsert && QueryCota.State() != dsEdit);
}

void TFrmCota_Venda::CarregaCotas()
{
    QString sql = QStringLiteral("select * from cota_venda ");
    QVariantList valores;
    // An empty filter lists every quota, and a non-numeric one shows a message and leaves the list
    // as it was. A number is bound as a parameter: "12" gives select * from cota_venda where
    // cv_ven_id=<param> order by cv_pro_id,cv_ven_id.
    const QString vendedor = EditVen->Text().trimmed();
    if (!vendedor.isEmpty()) {
        bool numero = false;
        const int codigo = vendedor.toInt(&numero);
        if (!numero) {
            Mensagem(ValorInvalidoCampo(QStringLiteral("Vendedor")), 4);
            return;
        }
        sql += QStringLiteral("where cv_ven_id=") + kv::ParametroSQL(valores, codigo) + QLatin1Char(' ');
    }
    sql += QStringLiteral("order by cv_pro_id,cv_ven_id");
    kv::ComAviso([&] { kv::AbreComValores(QueryCota, sql, valores); });
    mostraEstado();
}

void TFrmCota_Venda::QueryCotaCalcFields(TDataSet *DataSet)
{
    // Each row's names cost one lookup query apiece, and a code without a valid value gives an
    // empty name.
    const QVariant vendedor = DataSet->FieldByName(QStringLiteral("cv_ven_id"))->Value();
    const QVariant produto = DataSet->FieldByName(QStringLiteral("cv_pro_id"))->Value();
    DataSet->FieldByName(QStringLiteral("vendedor"))
        ->SetAsString(vendedor.isValid()
                          ? RetornaValor(QString::fromLatin1(tfrmcotavenda::kVendedorPorCodigo), vendedor).toString()
                          : QString());
    DataSet->FieldByName(QStringLiteral("Produto"))
        ->SetAsString(produto.isValid() ? RetornaValor(tfrmcotavenda::produtoPorCodigo(), produto).toString()
                                        : QString());
}

void TFrmCota_Venda::QueryCotaBeforeDelete(TDataSet *)
{
    // Any answer but Yes aborts the delete, and the row stays.
    if (Mensagem(QStringLiteral("Deseja realmente excluir esta cota?"), 1) != mrYes)
        Abort();
}

void TFrmCota_Venda::DBGrid1ColExit(TObject *)
{
    const int coluna = DBGrid1->SelectedIndex();
    if ((coluna != tfrmcotavenda::kColunaVendedor && coluna != tfrmcotavenda::kColunaProduto)
        || (QueryCota.State() != dsInsert && QueryCota.State() != dsEdit))
        return;
    TField *campo = DBGrid1->SelectedField();
    // The code, without leading zeros, is compared with the one remembered on entry; when they are
    // equal, no check runs.
    if (TiraZerosEsquerda(campo->AsString()) == CodigoLembrado)
        return;
    // An unknown code opens the search; giving it up keeps the user in the cell.
    if (coluna == tfrmcotavenda::kColunaVendedor)
        ValidaCodigoGrade(DBGrid1, {}, QString::fromLatin1(tfrmcotavenda::kVendedorPorCodigo),
                          QString::fromLatin1(tfrmcotavenda::kVendedorBusca), true);
    else
        ValidaCodigoGrade(DBGrid1, {}, tfrmcotavenda::produtoPorCodigo(), tfrmcotavenda::produtoBusca(), true);
}

void TFrmCota_Venda::DBGrid1KeyPress(TObject *, QChar &Key)
{
    const int coluna = DBGrid1->SelectedIndex();
    // Space is swallowed in every column; in the two code columns it opens the matching search
    // instead.
    if (Key == u' ') {
        Key = QChar();
        if (coluna == tfrmcotavenda::kColunaVendedor)
            LocalizaGrade(DBGrid1, {}, QString::fromLatin1(tfrmcotavenda::kVendedorBusca), false, true);
        else if (coluna == tfrmcotavenda::kColunaProduto)
            LocalizaGrade(DBGrid1, {}, tfrmcotavenda::produtoBusca(), false, true);
        return;
    }
    // Every other key goes to EnterGrade.
    EnterGrade(DBGrid1, Key);
}

void TFrmCota_Venda::DBGrid1TitleClick(TColumn *Column)
{
    // There is nothing to search without an open list or a clicked column.
    if (!QueryCota.Active() || !Column)
        return;
    LocalizaNaColuna(Column, QStringLiteral("Buscar Cota"), Column->Title()->Caption(),
                     QStringLiteral("Cota não encontrada."));
}
