/*
 * Builds the invoice picker in code: a customer header, date, number and loading filters, a grid
 * of candidate invoices with a marking column, and include and cancel buttons. The caller sets
 * StatusOperacao, Cliente and NotasLigadas before showing. FormShow then fills the customer header
 * and runs a first selection, so the grid is already filled when the user acts. Each selection
 * passes the filters to regrascte::SQLNotasIncluir, binds the statement and parameters it returns,
 * and reopens QueryNFIncluir. The grid paints a row green when its jaselecionada field is "S", and
 * Incluido tells the caller which button closed the screen.
 */
#include "dfe/cte/app/TFormCTeIncluirNF.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "dfe/cte/app/RegrasCTe.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

#include <QIntValidator>

namespace {

// A typed number, 0 when empty.
int numeroDigitado(const TEdit *edit)
{
    // Spaces are trimmed first, so a field holding only blanks counts as empty and gives 0 instead
    // of going to StrToInt.
    const QString texto = edit->Text().trimmed();
    return texto.isEmpty() ? 0 : StrToInt(texto);
}

} // namespace

TFormCTeIncluirNF::TFormCTeIncluirNF(QWidget *parent)
    : TFormBase(parent)
{
    SetName(QStringLiteral("FormCTeIncluirNF"));
    SetCaption(QStringLiteral("Incluir Notas no Conhecimento de Frete"));
    SetKeyPreview(true);
    SetWidth(780);
    SetHeight(520);

    QueryNFIncluir.SetName(QStringLiteral("QueryNFIncluir"));
    QueryNFIncluir.SetDatabase(vuzov);
    QueryNFIncluir.SetCachedUpdates(true);
    DsNFIncluir.SetDataSet(&QueryNFIncluir);

    // Creates a 22-pixel-high edit owned by the form. The three customer fields are read-only
    // because FormShow fills them from the customer record.
    auto edit = [this](const char *nome, int x, int y, int largura, bool leitura) {
        auto *e = new TEdit(this);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, y, largura, 22);
        e->SetReadOnly(leitura);
        return e;
    };
    (new TLabel(this, QStringLiteral("Cliente")))->SetBounds(8, 8, 80, 16);
    EditParCod = edit("EditParCod", 8, 26, 70, true);
    EditParDes = edit("EditParDes", 82, 26, 340, true);
    EditParFan = edit("EditParFan", 426, 26, 340, true);

    rgTipoData = new TRadioGroup(this, QStringLiteral("Data"));
    rgTipoData->SetName(QStringLiteral("rgTipoData"));
    rgTipoData->SetBounds(8, 54, 300, 44);
    rgTipoData->SetColumns(3);
    rgTipoData->SetItems({QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Lançamento"), QStringLiteral("Dt.Saída")});
    // The index goes straight into FiltroNotasCTe::tipoData, so the order of these three items
    // must match what SQLNotasIncluir expects.
    rgTipoData->SetItemIndex(0);
    DtInicio = new TDateTimePicker(this);
    DtInicio->SetName(QStringLiteral("DtInicio"));
    DtInicio->SetBounds(316, 70, 100, 22);
    DtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtFim = new TDateTimePicker(this);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->SetBounds(420, 70, 100, 22);
    DtFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cbQualquerData = new TCheckBox(this, QStringLiteral("Qualquer Data"));
    cbQualquerData->SetName(QStringLiteral("cbQualquerData"));
    cbQualquerData->SetBounds(526, 70, 120, 22);

    (new TLabel(this, QStringLiteral("Nota Fiscal")))->SetBounds(8, 104, 120, 16);
    EditNumInicial = edit("EditNumInicial", 8, 122, 90, false);
    EditNumFinal = edit("EditNumFinal", 102, 122, 90, false);
    // The range caps typed numbers at nine digits, which is within int's range for
    // numeroDigitado's StrToInt.
    for (TEdit *e : {EditNumInicial, EditNumFinal})
        e->setValidator(new QIntValidator(0, 999999999, e));
    (new TLabel(this, QStringLiteral("Carregamento")))->SetBounds(200, 104, 120, 16);
    EditCarCod = edit("EditCarCod", 200, 122, 90, false);
    EditCarCod->setValidator(new QIntValidator(0, 999999999, EditCarCod));
    bbCar = new TButton(this, QStringLiteral("..."));
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetBounds(292, 122, 24, 22);
    // The loading is only searched: leaving the field keeps the typed code.
    EditCarCod->OnExit = [](TObject *) {};
    // The search binds :0 as a like pattern over the loading code cast to text. It lists each
    // loading that has invoices, one row per loading and driver, with the highest code first.
    new TCriadorLookup(EditCarCod, {}, bbCar,
                       ProvedorSQL(QString(),
                                   QStringLiteral("select nfcarcod as Carregamento, pardes as Motorista from nf      "
                                                  "join car on nfcarcod = carcod      left join par on carparcod = "
                                                  "parcod where cast(carcod as varchar(254)) like :0  group by "
                                                  "nfcarcod,pardes order by nfcarcod desc ")));
    bbSelecionar = new TBitBtn(this, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(322, 118, 100, 28);
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };

    DBGridNFIncluir = new TDBGrid(this);
    DBGridNFIncluir->SetName(QStringLiteral("DBGridNFIncluir"));
    DBGridNFIncluir->SetBounds(8, 152, 764, 316);
    DBGridNFIncluir->SetDataSource(&DsNFIncluir);
    // Column 0 must stay first, because bbSelecionarClick passes Columns(0) to the marking helper
    // as the marking column.
    const struct {
        const char *campo, *titulo;
    } colunas[] = {{"check", ""},           {"nfcod", "Código"},     {"nfnum", "Número"},
                   {"nfserie", "Série"},    {"nfparcod", "Parceiro"}, {"pardes", ""},
                   {"nfdtemi", "Dt. Emissão"}, {"nfvl", "Valor"},     {"nfe_infprot_nprot", "Protocolo"},
                   {"nfechave", "Chave NFe"}};
    for (const auto &c : colunas)
        DBGridNFIncluir->AddColumn(QString::fromLatin1(c.campo))->Title()->SetCaption(QString::fromUtf8(c.titulo));
    // Every cell is still painted by the default drawer; only the font colour is set first. It is
    // set to black as well as green, so a colour from an earlier row never carries over.
    DBGridNFIncluir->OnDrawColumnCell = [this](TObject *, const QRect &r, int c, TColumn *col, TGridDrawState e) {
        // A record number of 0 or less, or a grid without a canvas, skips the colouring and keeps
        // the current font.
        const int linha = DBGridNFIncluir->DrawingRecNo();
        if (linha > 0 && DBGridNFIncluir->Canvas()) {
            // The field is looked up on every paint because each selection replaces the statement.
            // If the query has no such field, the row is drawn black.
            TField *ja = QueryNFIncluir.FindField(QStringLiteral("jaselecionada"));
            const bool ligada = ja && QueryNFIncluir.ValueAt(linha, ja).toString() == QLatin1String("S");
            DBGridNFIncluir->Canvas()->Font()->SetColor(ligada ? clGreen : clBlack);
        }
        DBGridNFIncluir->DefaultDrawColumnCell(r, c, col, e);
    };
    // Held in a unique_ptr, so it is destroyed with the form; Marcas() exposes it so the caller
    // can read the marked rows.
    m_marcas = std::make_unique<TGridCustomizado>(DBGridNFIncluir);

    bbIncluir = new TBitBtn(this, QStringLiteral("&Incluir"));
    bbIncluir->SetName(QStringLiteral("bbIncluir"));
    bbIncluir->SetBounds(580, 476, 92, 30);
    bbIncluir->OnClick = [this](TObject *s) { bbIncluirClick(s); };
    bbCancelar = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    bbCancelar->SetBounds(680, 476, 92, 30);
    bbCancelar->OnClick = [this](TObject *s) { bbCancelarClick(s); };

    // FormCreate runs before FormShow, so the dates are set before the first selection reads them.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormCTeIncluirNF::~TFormCTeIncluirNF() = default;

void TFormCTeIncluirNF::FormCreate(TObject *)
{
    // Both pickers start at today, so the first selection's range runs from today to today unless
    // Qualquer Data is checked.
    const QDate hoje = QDate::currentDate();
    DtInicio->SetDate(hoje);
    DtFim->SetDate(hoje);
}

void TFormCTeIncluirNF::FormShow(TObject *)
{
    // QList::value gives an empty QVariant past the list's end, so a customer that returns no row
    // leaves all three fields blank.
    const QVariantList p =
        RetornaValor(QStringLiteral("Select parcod,pardes,parfan From par where parcod = :0"), Cliente).toList();
    EditParCod->SetText(p.value(0).toString());
    EditParDes->SetText(p.value(1).toString());
    EditParFan->SetText(p.value(2).toString());
    // The selection runs without a click. Incluido is cleared afterwards, so a screen reused after
    // an earlier include starts again as not included.
    bbSelecionarClick(bbSelecionar);
    Incluido = false;
}

void TFormCTeIncluirNF::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Only Escape is handled. Key is set to 0 so the key counts as consumed here.
    if (Key != VK_ESCAPE)
        return;
    Key = 0;
    // The screen closes only when the question returns 6; any other answer keeps it open.
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
        bbCancelarClick(bbCancelar);
}

void TFormCTeIncluirNF::bbSelecionarClick(TObject *)
{
    // The filter is rebuilt from every control on each click, so a change to any field takes
    // effect on the next selection.
    regrascte::FiltroNotasCTe f;
    f.statusOperacao = StatusOperacao;
    f.ligadas = NotasLigadas;
    f.cliente = Cliente;
    f.empresa = CodigoEmpresa;
    f.qualquerData = cbQualquerData->Checked();
    f.tipoData = rgTipoData->ItemIndex();
    f.de = DtInicio->Date();
    f.ate = DtFim->Date();
    f.numeroDe = numeroDigitado(EditNumInicial);
    f.numeroAte = numeroDigitado(EditNumFinal);
    // An empty loading field leaves carregamento at its default instead of setting 0; a typed 0 is
    // still passed as a filter.
    if (!EditCarCod->Text().trimmed().isEmpty())
        f.carregamento = numeroDigitado(EditCarCod);
    const regrascte::ConsultaNotasCTe c = regrascte::SQLNotasIncluir(f);
    // The query is closed before its text is swapped. Parameters are bound by position, so
    // c.parametros must follow the order of the statement's placeholders.
    QueryNFIncluir.Close();
    QueryNFIncluir.SQL.SetText(c.sql);
    for (int i = 0; i < c.parametros.size(); ++i)
        QueryNFIncluir.Params[i].SetValue(c.parametros[i]);
    AbreTabela(&QueryNFIncluir);
    // The marking column is set again after every reopen, because the dataset behind the grid has
    // been reopened.
    m_marcas->DefinirColunaMarcacao(DBGridNFIncluir->Columns(0));
    DBGridNFIncluir->setFocus();
}

void TFormCTeIncluirNF::bbIncluirClick(TObject *)
{
    // Incluido is set before closing, so the caller sees it however the screen was shown. A modal
    // screen returns mrOk, and a modeless one simply closes.
    Incluido = true;
    if (isModal())
        SetModalResult(mrOk);
    else
        Close();
}

void TFormCTeIncluirNF::bbCancelarClick(TObject *)
{
    // Both the button and a confirmed Escape pass through here, so either way the caller reads
    // false.
    Incluido = false;
    Close();
}
