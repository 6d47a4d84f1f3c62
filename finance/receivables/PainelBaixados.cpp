/*
 * Builds and reads the filter controls of the write-off and reversal screens, and wires their
 * marking grids. CriaPainelBaixados and CriaFiltroListaEstorno lay out the controls and return
 * structs of pointers to them. Their Filtro methods later copy what those controls hold into a
 * FiltroBaixados. The marking lists keep "X" or a blank in a field named check, and SomaMarcados,
 * AtribuirMesmoValorMarcados and MarcaTodosDaLista all work through that field. CondicaoPeriodo
 * and CondicaoValorTexto return SQL text and push the values they bind onto the caller's list, so
 * the values stay in the same order as the placeholders.
 */
#include "finance/receivables/PainelBaixados.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "core/ValidacaoCodigo.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "sales/orders/RotinasPedido.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <memory>

namespace kv {

// Reads the controls as they are now, with no checks. f.data is the index of the chosen radio
// item, in the order CriaPainelBaixados lists the four date kinds.
FiltroBaixados PainelBaixados::Filtro() const
{
    FiltroBaixados f;
    f.data = RGData->ItemIndex();
    f.de = DTP1->Date();
    f.ate = DTP2->Date();
    f.qualquerData = CheckQualquerData->Checked();
    f.cobranca = EditTCCod->Text();
    f.devedor = EditDevCod->Text();
    f.documento = EditDocumento->Text();
    f.notaFiscal = EditNotaFiscal->Text();
    f.valor = EditValor->Text();
    return f;
}

FiltroBaixados FiltroListaEstorno::Filtro() const
{
    // The two codes and the amount are checked first, so a bad entry raises its message and no
    // filter is built.
    CodigoDoFiltro(EditTCCod->Text(), QStringLiteral("Tipo de cobrança"));
    CodigoDoFiltro(EditDev->Text(), QStringLiteral("Cliente"));
    // An amount by the one rule of typed numbers; a text that is no number
    // is refused, never read as its digits or as zero.
    NumeroDoCampo(EditValor->Text(), QStringLiteral("Valor"));
    FiltroBaixados f;
    f.data = ComboData->ItemIndex();
    // A negative index means no item is chosen. It is treated like the box being checked, so no
    // period is applied even when "Qualquer Data" is unchecked.
    f.qualquerData = CheckQData->Checked() || f.data < 0;
    f.de = DTPVenc1->Date();
    f.ate = DTPVenc2->Date();
    f.cobranca = EditTCCod->Text();
    f.devedor = EditDev->Text();
    f.documento = EditDoc->Text();
    f.notaFiscal = EditNF->Text();
    f.valor = EditValor->Text();
    return f;
}

// Positions are relative to (x, y). Document, invoice and amount sit at x, x+108 and x+216, with
// the period beside them from x+330 to x+680. The two lookups sit 46 pixels lower, at x and x+330.
FiltroListaEstorno CriaFiltroListaEstorno(QWidget *form, int x, int y)
{
    FiltroListaEstorno f;
    f.EditDoc = TextoFiltroEm(form, "EditDoc", "Documento", x, y, 100);
    f.EditNF = TextoFiltroEm(form, "EditNF", "Nota Fiscal", x + 108, y, 100);
    f.EditValor = TextoFiltroEm(form, "EditValor", "Valor", x + 216, y, 100);
    const CodigoBusca tipo = CodigoComLookup(
        form, "EditTCCod", "Tipo de cobrança", x, y + 46,
        ProvedorSQL(QStringLiteral("select tcdes as Descricao from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes as Descricao from tc where tcdes like :0 order by tcdes")));
    // Keeps the lookup's code edit, description edit and button. Filtro reads only the code edit.
    f.EditTCCod = tipo.codigo, f.EditTCDes = tipo.descricao, f.bbTC = tipo.botao;
    const CodigoBusca dev = CodigoComLookup(
        form, "EditDev", "Cliente", x + 330, y + 46,
        ProvedorSQL(QStringLiteral("select pardes as Descricao,parfan as Fantasia from par where parcod=:0"),
                    QStringLiteral("select parcod,pardes as Descricao,parfan as Fantasia from par where pardes like "
                                   ":0 order by pardes")));
    f.EditDev = dev.codigo, f.EditDevDes = dev.descricao, f.bbDev = dev.botao;
    // Only digit strings can be typed into the two code edits, and the empty string is among them.
    for (TEdit *e : {f.EditTCCod, f.EditDev})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    RotuloEm(form, "Período", x + 330, y);
    f.DTPVenc1 = DataEm(form, "DTPVenc1", x + 330, y + 16);
    f.DTPVenc2 = DataEm(form, "DTPVenc2", x + 448, y + 16);
    f.CheckQData = CaixaEm(form, "CheckQData", "Qualquer Data", x + 566, y + 18, 110);
    f.ComboData = ComboLista(form, "ComboData",
                             {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento"),
                              QStringLiteral("Dt. Pagamento"), QStringLiteral("Dt. Baixa")},
                             x + 680, y + 16, 130);
    f.ComboData->SetItemIndex(1);
    return f;
}

// The edit sits 16 pixels under its caption and is 22 pixels high. `largura` sets only its width.
TEdit *TextoFiltroEm(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura)
{
    RotuloEm(pai, rotulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 22);
    return e;
}

PainelBaixados CriaPainelBaixados(QWidget *form, const char *rotuloDocumento, const char *rotuloCobranca,
                                  const TProvedorSQL &cobranca, const TProvedorSQL &devedor)
{
    PainelBaixados p;
    // The group takes the top of the form at a fixed height of 120 pixels. Every control below is
    // created inside it, so their positions are relative to the group.
    p.grupo = new TGroupBox(form, QStringLiteral("Filtro"));
    p.grupo->SetName(QStringLiteral("GroupBoxFiltro"));
    p.grupo->SetAlign(alTop);
    p.grupo->SetHeight(120);
    p.RGData = EscolhaEm(p.grupo, "RGData", "Período",
                         {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento"),
                          QStringLiteral("Dt. Pagamento"), QStringLiteral("Dt. Baixa")},
                         0, 8, 16, 240, 2);
    p.DTP1 = DataEm(p.grupo, "DTP1", 8, 84);
    p.DTP2 = DataEm(p.grupo, "DTP2", 126, 84);
    p.CheckQualquerData = CaixaEm(p.grupo, "CheckQualquerData", "Qualquer Data", 250, 86, 120);
    p.EditDocumento = TextoFiltroEm(p.grupo, "EditDocumento", rotuloDocumento, 380, 16, 110);
    p.EditNotaFiscal = TextoFiltroEm(p.grupo, "EditNotaFiscal", "Nota Fiscal", 500, 16, 110);
    p.EditValor = TextoFiltroEm(p.grupo, "EditValor", "Valor", 620, 16, 90);
    const CodigoBusca tipo = CodigoComLookup(p.grupo, "EditTCCod", rotuloCobranca, 380, 60, cobranca);
    p.EditTCCod = tipo.codigo;
    p.EditTCDes = tipo.descricao;
    p.bbTC = tipo.botao;
    const CodigoBusca dev = CodigoComLookup(p.grupo, "EditDevCod", "Devedor", 720, 60, devedor);
    p.EditDevCod = dev.codigo;
    p.EditDevDes = dev.descricao;
    p.bbDev = dev.botao;
    for (TEdit *e : {p.EditTCCod, p.EditDevCod})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return p;
}

// Walks rows 1 to RecordCount by position and adds, through its text, the value of each row whose
// mark is exactly "X". For example, rows marked X, blank and X holding 10.00, 5.00 and 2.50 give
// 12.50. An inactive list gives zero.
Decimal SomaMarcados(const TDataSet &lista, const char *coluna)
{
    Decimal total;
    if (!lista.Active())
        return total;
    const TField *marca = lista.FieldByName(QStringLiteral("check"));
    const TField *valor = lista.FieldByName(QString::fromLatin1(coluna));
    for (int r = 1; r <= lista.RecordCount(); ++r)
        if (lista.ValueAt(r, marca).toString() == QLatin1String("X"))
            total = total + Decimal::fromString(lista.ValueAt(r, valor).toString());
    return total;
}

void CliqueTituloBaixados(TGridCustomizado *marcas, TColumn *coluna)
{
    // Index 0 is the mark column. A null column falls through to BuscaNaColunaDocumentos, which
    // ignores it.
    if (coluna && coluna->Index() == 0) {
        marcas->MarcarTodos(coluna);
        return;
    }
    BuscaNaColunaDocumentos(coluna);
}

void BuscaNaColunaDocumentos(TColumn *coluna)
{
    // A column with no field has nothing to search, so it is ignored.
    if (coluna && coluna->Field())
        LocalizaNaColuna(coluna, QStringLiteral("Busca de Documentos"), coluna->Title()->Caption(),
                         QStringLiteral("Documento não encontrado."));
}

void LigaGradeMarcacao(TDBGrid *grade, const std::function<void()> &marcarLinha,
                       const std::function<void()> &marcarTodos, const std::function<void()> &mesmoValor,
                       const QStringList &editaveis)
{
    // The callbacks are copied into the handlers, so the caller's std::function objects need not
    // outlive this call.
    grade->OnDblClick = [marcarLinha](TObject *) { marcarLinha(); };
    grade->OnTitleClick = [marcarTodos](TColumn *c) {
        if (c && c->Index() == 0)
            marcarTodos();
        else
            BuscaNaColunaDocumentos(c);
    };
    grade->OnKeyDown = [mesmoValor](TObject *, quint16 &k, TShiftState) {
        // VK_F1 + 8 is the F9 key.
        if (k == VK_F1 + 8)
            mesmoValor();
    };
    // Every column not named in `editaveis` becomes read-only, including the mark column unless it
    // is listed. Marks therefore change only through the handlers above.
    for (int i = 0; i < grade->ColumnCount(); ++i)
        grade->Columns(i)->SetReadOnly(!editaveis.contains(grade->Columns(i)->FieldName()));
}

bool AtribuirMesmoValorMarcados(TDBGrid *grade, TDataSet &lista, TStatusPanel *painel)
{
    // A closed or empty list has nothing to assign, so the function returns false.
    if (!lista.Active() || lista.IsEmpty())
        return false;
    TColumn *coluna = grade->Columns(grade->SelectedIndex());
    TField *campo = coluna ? coluna->Field() : nullptr;
    // Both the field and the grid column are checked, since either one being read-only rules out
    // the assignment.
    if (!campo || campo->ReadOnly() || coluna->ReadOnly())
        return false;
    const QString rotulo = coluna->Title()->Caption();
    QString valor;
    if (!PerguntaTexto(QStringLiteral("Mesmo valor"), QStringLiteral("Atribuir para ") + rotulo
                                                          + QStringLiteral(" o Valor: "),
                       valor))
        return false;
    painel->SetText(QStringLiteral("Atribuindo para ") + rotulo + QStringLiteral(" o Valor: ") + valor);
    const TField *marca = lista.FieldByName(QStringLiteral("check"));
    // Each marked row is edited and posted on its own. If a post raises, the pending edit is
    // cancelled, the panel is cleared and the error goes on to the caller. Rows posted before the
    // failure keep the new value.
    try {
        for (lista.First(); !lista.Eof(); lista.Next()) {
            if (marca->AsString() != QLatin1String("X"))
                continue;
            lista.Edit();
            campo->SetAsString(valor);
            lista.Post();
        }
    } catch (...) {
        if (lista.State() != dsBrowse)
            lista.Cancel();
        painel->SetText(QString());
        throw;
    }
    // Returns to the first row, since the loop left the cursor past the last one.
    lista.First();
    painel->SetText(QString());
    return true;
}

void AlternaMarca(TDataSet &lista, const QString &vazia)
{
    AlternaMarca(&lista, QStringLiteral("check"), vazia);
}

// Cached updates keep every mark in memory until the caller applies them. The BeforeInsert handler
// aborts any new row, so the grid cannot append one after the last document.
void PreparaListaMarcacao(TQuery &lista, TDataSource &fonte, const char *nome)
{
    lista.SetName(QString::fromLatin1(nome));
    lista.SetDatabase(vuzov);
    lista.SetCachedUpdates(true);
    lista.BeforeInsert = [](TDataSet *) { Abort(); };
    fonte.SetDataSet(&lista);
}

bool MarcaTodosDaLista(TDataSet &lista, TColumn *titulo, const std::function<bool(const TDataSet &)> &podeMarca,
                       const std::function<void(TDataSet &, bool)> &porLinha)
{
    // The caption is read before MarcaTodas changes it, so the result tells what the click did: a
    // title not reading "X" means rows were marked.
    const bool marcar = titulo->Title()->Caption() != QLatin1String("X");
    MarcaTodas(&lista, titulo, QStringLiteral("check"), podeMarca, porLinha);
    return marcar;
}

QString CondicaoPeriodo(const char *coluna, const QDate &de, const QDate &ate, QVariantList &valores)
{
    // Casting the column to date makes the end day inclusive for values with a time: between 01/03
    // and 31/03 includes 31/03 at 18:00. `de` is appended to `valores` before `ate`, matching
    // their order in the text.
    QString sql = QStringLiteral(" and (cast(") + QString::fromLatin1(coluna) + QStringLiteral(" as date) between ");
    sql += ParametroSQL(valores, de);
    sql += QStringLiteral(" and ");
    return sql + ParametroSQL(valores, ate) + QStringLiteral(")");
}

QString CondicaoValorTexto(const QString &texto, QVariantList &valores)
{
    // Spaces around the text are dropped, and text that is only spaces adds no condition. The
    // amount is compared as text, so " 50" becomes a pattern holding 50 and matches both 250.00
    // and 50.75.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QString();
    return QStringLiteral(" and cast(docv as varchar(254)) like ")
           + ParametroSQL(valores, QStringLiteral("%") + EscapaLike(t) + QStringLiteral("%"));
}

bool DesisteDaLista(TForm *form, quint16 &tecla, const TDataSet &lista)
{
    // Only Esc over an open, non-empty list is taken; any other key is left unchanged.
    if (tecla != VK_ESCAPE || !lista.Active() || lista.IsEmpty())
        return false;
    // Clearing the key consumes Esc even when the user answers no.
    tecla = 0;
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
        form->Close();
    return true;
}

void ConfirmaVencimentoAnterior(const QDate &vencimento)
{
    // Today comes from the server's clock. An invalid date, and today's own date, pass without a
    // question. Abort stops the caller's edit without a message.
    const QDate hoje = DataHoraServidor().date();
    if (vencimento.isValid() && vencimento < hoje
        && Mensagem(QStringLiteral("Data de Vencimento INFERIOR a data de hoje (")
                        + hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("). Continuar mesmo assim?"),
                    16)
               != 6)
        Abort();
}

TColor CorSituacaoBaixa(const QString &status)
{
    // The status is trimmed so that padded values still match.
    const QString s = status.trimmed();
    if (s == QLatin1String("AN"))
        return clBlue;
    if (s == QLatin1String("DR"))
        return clRed;
    if (s == QLatin1String("AC"))
        return clGreen;
    // "LA" and any unknown status fall through to black.
    return clBlack;
}

TPanel *LegendaSituacaoBaixa(QWidget *pai)
{
    auto *painel = new TPanel(pai);
    painel->SetName(QStringLiteral("PanelLegenda"));
    painel->SetAlign(alBottom);
    painel->SetHeight(22);
    auto *titulo = new TLabel(painel, QStringLiteral("Legenda - Situação:"));
    titulo->SetLeft(8);
    titulo->SetTop(4);
    // Each legend label takes its colour from CorSituacaoBaixa, so the legend and the rows share
    // one mapping; "LA" shows black.
    static const struct {
        const char *nome, *texto, *status;
    } legenda[] = {{"LabelAguardandoBaixa", "Aguardando Baixa", "LA"},
                   {"LabelAguardandoCompensacao", "Aguardando Compensação", "AC"},
                   {"LabelDevolvidos", "Devolvidos Reapresentáveis", "DR"},
                   {"LabelAntecipados", "Antecipados", "AN"}};
    // Labels start at 130 pixels and step 190, landing at 130, 320, 510 and 700.
    int esquerda = 130;
    for (const auto &l : legenda) {
        auto *rotulo = new TLabel(painel, QString::fromUtf8(l.texto));
        rotulo->SetName(QString::fromLatin1(l.nome));
        rotulo->SetLeft(esquerda);
        rotulo->SetTop(4);
        rotulo->Font()->SetColor(CorSituacaoBaixa(QString::fromLatin1(l.status)));
        esquerda += 190;
    }
    return painel;
}

bool ConfigBaixa(const char *coluna)
{
    // Only the exact text "S" counts as yes. Any other value, including empty text, is no.
    return TextoConfiguracao(coluna, CodigoEmpresa) == QLatin1String("S");
}

bool TeclaGradeBaixa(TDBGrid *grade, QChar &tecla, const std::function<QString(const QString &campo)> &buscaDaColuna)
{
    // Any key other than Space goes to EnterGrade and is reported as not handled.
    if (tecla != QLatin1Char(' ')) {
        EnterGrade(grade, tecla);
        return false;
    }
    TField *f = grade->SelectedField();
    const QString busca = f ? buscaDaColuna(f->FieldName()) : QString();
    // When the column has no search, Space stays in `tecla` and is typed as usual.
    if (busca.isEmpty())
        return false;
    // Clearing the key keeps the space out of the cell.
    tecla = QChar();
    return LocalizaGrade(grade, {}, busca, false, true);
}

void LigaColunasCodigo(TDBGrid *grade, TDataSet &lista, const QList<ColunaCodigo> &colunas,
                       const std::function<void()> &aoMudar)
{
    // Finds the ColunaCodigo whose field name matches the selected field. The pointer refers to
    // this lambda's own copy of `colunas` and is used only within one handler call.
    const auto coluna = [grade, colunas]() -> const ColunaCodigo * {
        const TField *f = grade->SelectedField();
        for (const ColunaCodigo &c : colunas)
            if (f && f->FieldName() == c.campo)
                return &c;
        return nullptr;
    };
    const auto descricoes = [&lista](const ColunaCodigo &c) {
        return QList<TField *>{lista.FieldByName(c.descricao)};
    };
    // The text the cell had when the user entered it.
    auto entrada = std::make_shared<QString>();
    // The shared pointer lets the enter and exit handlers use one string that lives on after this
    // function returns. It is reset each time a column is entered.
    grade->OnColEnter = [grade, entrada](TObject *) {
        const TField *f = grade->SelectedField();
        *entrada = f ? f->AsString() : QString();
    };
    grade->OnColExit = [grade, &lista, coluna, descricoes, entrada, aoMudar](TObject *) {
        const ColunaCodigo *c = coluna();
        // A cell whose text has not changed is left alone, so passing through a code column
        // without typing runs no check and no `aoMudar`.
        if (!c || !lista.Active() || lista.IsEmpty() || grade->SelectedField()->AsString() == *entrada)
            return;
        // After the check, the entry text becomes the cell's new value, so leaving the cell again
        // without typing does not check it a second time.
        ValidaCodigoGrade(grade, descricoes(*c), c->porCodigo, c->busca, true);
        *entrada = grade->SelectedField()->AsString();
        if (aoMudar)
            aoMudar();
    };
    grade->OnKeyPress = [grade, coluna, descricoes, aoMudar](TObject *, QChar &tecla) {
        const ColunaCodigo *c = coluna();
        // Space in a column without a code search, and every other key, move as Enter does.
        if (tecla != QLatin1Char(' ') || !c) {
            EnterGrade(grade, tecla);
            return;
        }
        tecla = QChar();
        // `aoMudar` runs only when the search placed a code.
        if (LocalizaGrade(grade, descricoes(*c), c->busca, false, true) && aoMudar)
            aoMudar();
    };
}

} // namespace kv
