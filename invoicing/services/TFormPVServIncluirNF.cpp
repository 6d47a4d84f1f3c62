/*
 * Builds the "Incluir Notas" screen: filters for number range, date range and loading sit above a
 * grid of goods invoices that has a marking column. The caller sets Cliente and Listadas before
 * showing the screen. FormShow fills the customer edits and runs the first selection. Each
 * "&Selecionar" rebuilds the statement through kv::SqlNotasIncluir and binds its parameters by
 * position. "&Incluir" sets Incluido and closes; Esc (once confirmed) and "&Cancelar" leave it
 * false. The marks are kept by the TGridCustomizado that Marcas() returns.
 */
#include "invoicing/services/TFormPVServIncluirNF.h"
#include "core/DataServidor.h"

#include "core/Mensagem.h"
#include "core/NotasParaIncluir.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

#include <QIntValidator>


namespace {

// A typed number, 0 when empty.
int NumeroDigitado(const TEdit *edit)
{
    // Surrounding spaces are ignored; an empty field gives 0.
    const QString texto = edit->Text().trimmed();
    return texto.isEmpty() ? 0 : StrToInt(texto);
}

// Every edit is 22 pixels high. A read-only edit here is one that FormShow fills.
TEdit *Edit(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(leitura);
    return e;
}

} // namespace

TFormPVServIncluirNF::TFormPVServIncluirNF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormPVServIncluirNF"));
    SetCaption(QStringLiteral("Incluir Notas"));
    SetKeyPreview(true);
    SetWidth(780);
    SetHeight(520);

    QueryNFIncluir.SetName(QStringLiteral("QueryNFIncluir"));
    QueryNFIncluir.SetDatabase(vuzov);
    QueryNFIncluir.SetCachedUpdates(true);
    DsNFIncluir.SetDataSet(&QueryNFIncluir);

    (new TLabel(this, QStringLiteral("Cliente")))->SetBounds(8, 8, 80, 16);
    EditCliParCod = Edit(this, "EditCliParCod", 8, 26, 70, true);
    EditCliParDes = Edit(this, "EditCliParDes", 82, 26, 340, true);
    EditCliParFan = Edit(this, "EditCliParFan", 426, 26, 340, true);

    (new TLabel(this, QStringLiteral("N.Fiscal Ini.")))->SetBounds(8, 56, 90, 16);
    EditNFIni = Edit(this, "EditNFIni", 8, 74, 90, false);
    (new TLabel(this, QStringLiteral("N.Fiscal Fim")))->SetBounds(102, 56, 90, 16);
    EditNFFim = Edit(this, "EditNFFim", 102, 74, 90, false);
    // The range keeps typed numbers at or below 999999999, which fits an int, so StrToInt does not
    // overflow.
    for (TEdit *e : {EditNFIni, EditNFFim})
        e->setValidator(new QIntValidator(0, 999999999, e));

    auto *data = new TGroupBox(this, QStringLiteral("Data"));
    data->SetName(QStringLiteral("GroupBoxData"));
    data->SetBounds(200, 52, 420, 52);
    ComboData = kv::ComboLista(data, "ComboData",
                           {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Lançamento"), QStringLiteral("Dt.Saída")},
                           8, 20, 110);
    // The index goes to the filter as tipoData: 0 is emission, 1 is launch and 2 is exit, in the
    // order of the list.
    ComboData->SetItemIndex(0);
    DTPIni = new TDateTimePicker(data);
    DTPIni->SetName(QStringLiteral("DTPIni"));
    DTPIni->SetBounds(124, 20, 100, 22);
    DTPIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTPFim = new TDateTimePicker(data);
    DTPFim->SetName(QStringLiteral("DTPFim"));
    DTPFim->SetBounds(228, 20, 100, 22);
    DTPFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    CheckQData = new TCheckBox(data, QStringLiteral("Qualquer Data"));
    CheckQData->SetName(QStringLiteral("CheckQData"));
    CheckQData->SetBounds(332, 20, 84, 22);

    auto *carregamento = new TGroupBox(this, QStringLiteral("Carregamento"));
    carregamento->SetName(QStringLiteral("GroupBoxCarregamento"));
    carregamento->SetBounds(8, 108, 160, 52);
    EditCarCod = Edit(carregamento, "EditCarCod", 8, 20, 100, false);
    EditCarCod->setValidator(new QIntValidator(0, 999999999, EditCarCod));
    bbCar = new TButton(carregamento, QStringLiteral("..."));
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetBounds(112, 20, 24, 22);
    // The loading is only searched: leaving the field keeps the typed code.
    EditCarCod->OnExit = [](TObject *) {};
    // The lookup ties the edit and the button to a search of the loadings that have invoices, with
    // the driver's name, newest first, matched by LIKE on the loading code.
    new TCriadorLookup(EditCarCod, {}, bbCar,
                       ProvedorSQL(QString(),
                                   QStringLiteral("select nfcarcod as Carregamento, pardes as Motorista from nf      "
                                                  "join car on nfcarcod = carcod      left join par on carparcod = "
                                                  "parcod where cast(carcod as varchar(254)) like :0  group by "
                                                  "nfcarcod,pardes order by nfcarcod desc ")));
    bbSelecionar = new TBitBtn(this, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(180, 124, 100, 28);
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };

    DBGridNFIncluir = new TDBGrid(this);
    DBGridNFIncluir->SetName(QStringLiteral("DBGridNFIncluir"));
    DBGridNFIncluir->SetBounds(8, 166, 764, 302);
    DBGridNFIncluir->SetDataSource(&DsNFIncluir);
    const char *const colunas[][2] = {{"check", ""},           {"nfnum", "Número"},     {"nfserie", "Série"},
                                      {"nfparcod", "Parceiro"}, {"pardes", "Nome"},      {"nfdtemi", "Dt. Emissão"},
                                      {"nfvl", "Valor"},        {"nfe_infprot_nprot", "Protocolo"},
                                      {"nfechave", "Chave"}};
    for (const auto &c : colunas)
        DBGridNFIncluir->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    QueryNFIncluir.AfterOpen = [](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("nfvl")))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    // A row whose jaselecionada is "S" is drawn green; the value comes from the row being drawn.
    // The default drawing always runs, even when the row number or the canvas check fails.
    DBGridNFIncluir->OnDrawColumnCell = [this](TObject *, const QRect &r, int c, TColumn *col, TGridDrawState e) {
        const int linha = DBGridNFIncluir->DrawingRecNo();
        if (linha > 0 && DBGridNFIncluir->Canvas()) {
            TField *ja = QueryNFIncluir.FindField(QStringLiteral("jaselecionada"));
            const bool listada = ja && QueryNFIncluir.ValueAt(linha, ja).toString() == QLatin1String("S");
            DBGridNFIncluir->Canvas()->Font()->SetColor(listada ? clGreen : clBlack);
        }
        DBGridNFIncluir->DefaultDrawColumnCell(r, c, col, e);
    };
    // The marking helper is owned here. Its marking column is set again after every open in
    // bbSelecionarClick.
    m_marcas = std::make_unique<TGridCustomizado>(DBGridNFIncluir);

    bbIncluirItem = new TBitBtn(this, QStringLiteral("&Incluir"));
    bbIncluirItem->SetName(QStringLiteral("bbIncluirItem"));
    bbIncluirItem->SetBounds(580, 476, 92, 30);
    bbIncluirItem->OnClick = [this](TObject *s) { bbIncluirItemClick(s); };
    bbCancelar = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    bbCancelar->SetBounds(680, 476, 92, 30);
    bbCancelar->OnClick = [this](TObject *s) { bbCancelarClick(s); };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormPVServIncluirNF::~TFormPVServIncluirNF() = default;

void TFormPVServIncluirNF::FormCreate(TObject *)
{
    // Both dates start on the server's date, so until they are changed the range is that single
    // day.
    const QDate hoje = DataServidor();
    DTPIni->SetDate(hoje);
    DTPFim->SetDate(hoje);
}

void TFormPVServIncluirNF::FormShow(TObject *)
{
    // QList::value gives an empty QVariant for a missing index, so an unknown customer leaves the
    // three edits empty instead of failing.
    const QVariantList p =
        RetornaValor(QStringLiteral("Select parcod,pardes,parfan From par where parcod = :0"), Cliente).toList();
    EditCliParCod->SetText(p.value(0).toString());
    EditCliParDes->SetText(p.value(1).toString());
    EditCliParFan->SetText(p.value(2).toString());
    // The list is filled as soon as the screen appears. Incluido is reset afterwards, so a screen
    // shown again does not keep an earlier "Incluir".
    bbSelecionarClick(bbSelecionar);
    Incluido = false;
}

void TFormPVServIncluirNF::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key != VK_ESCAPE)
        return;
    // Esc is consumed here. The screen is cancelled only when the prompt returns 6.
    Key = 0;
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
        bbCancelarClick(bbCancelar);
}

void TFormPVServIncluirNF::bbSelecionarClick(TObject *)
{
    kv::FiltroNotasIncluir f;
    // The operation status "GC" and the no-service condition are fixed. Customer, company and
    // already listed invoices come from the caller and the session.
    f.statusOperacao = QStringLiteral("GC");
    f.semServico = true;
    f.cliente = Cliente;
    f.empresa = CodigoEmpresa;
    f.ligadas = Listadas;
    f.qualquerData = CheckQData->Checked();
    f.tipoData = ComboData->ItemIndex();
    f.de = DTPIni->Date();
    f.ate = DTPFim->Date();
    f.numeroDe = NumeroDigitado(EditNFIni);
    f.numeroAte = NumeroDigitado(EditNFFim);
    // An empty loading field leaves f.carregamento as it is, so the loading condition depends only
    // on a typed code.
    if (!EditCarCod->Text().trimmed().isEmpty())
        f.carregamento = NumeroDigitado(EditCarCod);
    const kv::ConsultaNotasIncluir c = kv::SqlNotasIncluir(f);
    QueryNFIncluir.Close();
    QueryNFIncluir.SQL.SetText(c.sql);
    // Parameters are bound by position, in the order in which SqlNotasIncluir lists them.
    for (int i = 0; i < c.parametros.size(); ++i)
        QueryNFIncluir.Params[i].SetValue(c.parametros[i]);
    AbreTabela(&QueryNFIncluir);
    // The first column ("check") becomes the marking column again after each open.
    m_marcas->DefinirColunaMarcacao(DBGridNFIncluir->Columns(0));
    DBGridNFIncluir->setFocus();
}

void TFormPVServIncluirNF::bbIncluirItemClick(TObject *)
{
    // Incluido is set before closing so the caller reads true. A modal screen returns mrOk;
    // otherwise it just closes.
    Incluido = true;
    if (isModal())
        SetModalResult(mrOk);
    else
        Close();
}

void TFormPVServIncluirNF::bbCancelarClick(TObject *)
{
    // Cancelling clears Incluido even after an earlier "Incluir".
    Incluido = false;
    Close();
}
