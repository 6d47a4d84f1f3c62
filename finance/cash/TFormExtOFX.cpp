/*
 * Reconciles cash movements handed over in Selecionados against one bank-statement line of the
 * same register and nature. FormShow opens a per-day summary of statement lines within two days of
 * the competence date in QCxmvOfx. Each scroll there reloads that day's individual lines into
 * QCxmvOfxDet, and CarregarTitulos turns the hand-over lines into rows of QSelectedCxmv, all
 * arriving marked. OfxSelecionado and ValorOfxSelecionado hold the line chosen by double click and
 * are shared by the marking, totals and candidate methods, which walk their datasets through
 * emCadaLinha. concilia checks the marks against the chosen line's amount and commits them through
 * kv::ConciliaComExtrato.
 */
#include "finance/cash/TFormExtOFX.h"

#include "core/FormatSettings.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "finance/cash/ConciliacaoCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

TFormExtOFX *FormExtOFX = nullptr;

namespace {

// Marker for a checked row in both "check" columns. Unmarked rows hold a single space, so
// comparisons with this text are exact except in MarcarOFXSelecionado, which trims both sides.
const QString kMarcaOfx = QStringLiteral("X");

QString marcaDe(const TDataSet &ds)
{
    // Reads the marker of the dataset's current record, not of a row picked by number, so callers
    // must have the cursor on the row they mean.
    return ds.FieldByName(QStringLiteral("check"))->AsString();
}

// The hand-over writes amounts with the program's decimal separator.
kv::Decimal valorEntregue(const QString &texto)
{
    // Example with ',' as the separator: " 150,75 " trims to "150,75", becomes "150.75" and parses
    // as 150.75.
    QString t = texto.trimmed();
    t.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
    return kv::Decimal::fromString(t);
}

QString valorTexto(const kv::Decimal &valor)
{
    // Inverse of valorEntregue for display: 150.75 is written with two decimals as "150.75", then
    // shown as "150,75" when the separator is ','.
    QString t = valor.toString(2);
    t.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return t;
}

// Runs `passo` over every row of the dataset from the first, each row in
// edit and posted afterwards, the position and the controls restored.
void emCadaLinha(TDataSet &ds, const std::function<void()> &passo)
{
    // A closed dataset is left untouched, so callers may pass one that was never opened.
    if (!ds.Active())
        return;
    // Disabling controls keeps the grid from following the walk, and the bookmark brings the
    // cursor back to the user's row.
    const TBookmark marca = ds.GetBookmark();
    ds.DisableControls();
    try {
        for (ds.First(); !ds.Eof(); ds.Next())
            passo();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    // BookmarkValid guards the return in case the saved row can no longer be reached.
    if (ds.BookmarkValid(marca))
        ds.GotoBookmark(marca);
    ds.EnableControls();
}

} // namespace

TFormExtOFX::TFormExtOFX(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormExtOFX"));
    SetCaption(QStringLiteral("Conciliação de Movimentação de Caixa"));
    SetKeyPreview(true);
    resize(1000, 620);

    PanelCabecalho = new TPanel(this);
    PanelCabecalho->SetName(QStringLiteral("PanelCabecalho"));
    PanelCabecalho->SetAlign(alTop);
    PanelCabecalho->SetHeight(74);
    EditCxmvCod = kv::LeituraEm(PanelCabecalho, "EditCxmvCod", "Cód", 8, 6, 70);
    EditParDes = kv::LeituraEm(PanelCabecalho, "EditParDes", "Parceiro", 86, 6, 300);
    EditTipo = kv::LeituraEm(PanelCabecalho, "EditTipo", "Tipo", 394, 6, 90);
    EditCxmvV = kv::LeituraEm(PanelCabecalho, "EditCxmvV", "Valor", 492, 6, 110);
    EditDtComp = kv::LeituraEm(PanelCabecalho, "EditDtComp", "Dt.Comp.", 610, 6, 96);
    EditCob = kv::LeituraEm(PanelCabecalho, "EditCob", "Tipo Cob.", 714, 6, 120);
    EditCxcod = new TEdit(PanelCabecalho);
    EditCxcod->SetName(QStringLiteral("EditCxcod"));
    EditCxcod->setVisible(false);
    EditDtComp2 = new TEdit(PanelCabecalho);
    EditDtComp2->SetName(QStringLiteral("EditDtComp2"));
    EditDtComp2->setVisible(false);
    LabelFiltro = kv::RotuloEm(PanelCabecalho,
                               "*O filtro é aplicado considerando a data de conciliação entre dois dias atrás e dois "
                               "dias à frente.",
                               8, 52);

    auto *rodape = new TPanel(this);
    rodape->SetName(QStringLiteral("PanelRodape"));
    rodape->SetAlign(alBottom);
    rodape->SetHeight(44);
    lbTotalTitles = kv::RotuloEm(rodape, "Total títulos: R$ 0,00", 8, 14);
    lbTotalOfx = kv::RotuloEm(rodape, "Total OFX: R$ 0,00", 260, 14);
    lbDifference = kv::RotuloEm(rodape, "Diferença: R$ 0,00", 500, 14);
    bbImprimir = new TBitBtn(rodape, QStringLiteral("&Conciliar"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->setGeometry(870, 7, 120, 30);

    auto *corpo = new TPanel(this);
    corpo->SetName(QStringLiteral("PanelCorpo"));
    corpo->SetAlign(alClient);
    GroupTitulos = new TGroupBox(corpo, QStringLiteral("Títulos selecionados"));
    GroupTitulos->SetName(QStringLiteral("GroupTitulos"));
    GroupTitulos->setGeometry(4, 4, 520, 470);
    GroupOfx = new TGroupBox(corpo, QStringLiteral("Extrato OFX"));
    GroupOfx->SetName(QStringLiteral("GroupOfx"));
    GroupOfx->setGeometry(530, 4, 464, 200);
    GroupOfxDet = new TGroupBox(corpo, QStringLiteral("Extrato OFX - Detalhado"));
    GroupOfxDet->SetName(QStringLiteral("GroupOfxDet"));
    GroupOfxDet->setGeometry(530, 208, 464, 266);

    // All three queries run on the same vuzov connection.
    for (TQuery *q : {&QSelectedCxmv, &QCxmvOfx, &QCxmvOfxDet})
        q->SetDatabase(vuzov);
    QSelectedCxmv.SetName(QStringLiteral("QSelectedCxmv"));
    QCxmvOfx.SetName(QStringLiteral("QCxmvOfx"));
    QCxmvOfxDet.SetName(QStringLiteral("QCxmvOfxDet"));
    // The marks and the candidates live only on the screen.
    QSelectedCxmv.SetCachedUpdates(true);
    QCxmvOfxDet.SetCachedUpdates(true);
    // Aborting in BeforeInsert stops both grids from appending rows; their rows come only from the
    // queries.
    QSelectedCxmv.BeforeInsert = [](TDataSet *) { Abort(); };
    QCxmvOfxDet.BeforeInsert = [](TDataSet *) { Abort(); };
    // Every post or delete on the titles recounts the footer, so each row edited inside
    // emCadaLinha triggers a recount.
    QSelectedCxmv.AfterPost = [this](TDataSet *) { AtualizarTotais(); };
    QSelectedCxmv.AfterDelete = [this](TDataSet *) { AtualizarTotais(); };
    // Moving through the summary reloads the detailed lines for the day under the cursor.
    QCxmvOfx.AfterScroll = [this](TDataSet *ds) { QCxmvOfxAfterScroll(ds); };
    DsSelectedCxmv.SetDataSet(&QSelectedCxmv);
    DsCxmvOfx.SetDataSet(&QCxmvOfx);
    DsCxmvOfxDet.SetDataSet(&QCxmvOfxDet);

    DBGridSelectedCxmv = kv::GradeEm(GroupTitulos, "DBGridSelectedCxmv", &DsSelectedCxmv, 8, 20, 504, 442,
                                     {{"check", " "},
                                      {"cxmvcod", "Código"},
                                      {"dtcomp", "Dt.Comp."},
                                      {"valor", "Valor"},
                                      {"tipo", "Tipo"},
                                      {"ofxcandidate", "OFX"},
                                      {"ofxcod", "Cód. OFX"},
                                      {"descricao", "Descrição"}});
    DBGrid1 = kv::GradeEm(GroupOfx, "DBGrid1", &DsCxmvOfx, 8, 20, 448, 172,
                          {{"cxmvofxdtposted", "Dt.Comp."},
                           {"cxmvofxtrntype", "Tipo"},
                           {"cxmvofxtrnamt", "Valor"},
                           {"conciliado", "Conciliado"},
                           {"restante", "Restante"}});
    DBGrid2 = kv::GradeEm(GroupOfxDet, "DBGrid2", &DsCxmvOfxDet, 8, 20, 448, 238,
                          {{"check", " "},
                           {"cxmvofxtrnamt", "Valor"},
                           {"cxmvofxchecknum", "Documento"},
                           {"cxmvofxmemo", "Descrição"}});
    DBGridSelectedCxmv->Columns(0)->SetWidth(24);
    DBGrid2->Columns(0)->SetWidth(24);
    // Colours each summary cell by the value of the row being drawn, read through DrawingRecNo
    // rather than the current record. Cells whose value does not convert to a decimal stay black.
    DBGrid1->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const TField *f = coluna ? coluna->Field() : nullptr;
        TColor cor = clBlack;
        if (f) {
            kv::Decimal valor;
            if (kv::Decimal::fromVariant(QCxmvOfx.ValueAt(DBGrid1->DrawingRecNo(), f), &valor))
                cor = CorResumo(f->FieldName(), valor);
        }
        DesenhaCelula(DBGrid1, cor, rect, this, estado, coluna);
    };

    // The grid handlers run inside kv::ComAviso, so an exception from them is handled there
    // instead of escaping the event.
    DBGridSelectedCxmv->OnDblClick = [this](TObject *s) { kv::ComAviso([&] { DBGridSelectedCxmvDblClick(s); }); };
    DBGridSelectedCxmv->OnTitleClick = [this](TColumn *c) { kv::ComAviso([&] { DBGridSelectedCxmvTitleClick(c); }); };
    DBGrid2->OnDblClick = [this](TObject *s) { kv::ComAviso([&] { DBGrid2DblClick(s); }); };
    // The Conciliar button goes through bbImprimirClick, which wraps concilia the same way.
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        // Clearing the hand-over list on close means a reopened form shows only lines handed over
        // again.
        Selecionados.clear();
        FechaForm(this, &QCxmvOfx);
        TFormBase::FormClose(s, a);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormExtOFX::~TFormExtOFX()
{
    if (FormExtOFX == this)
        FormExtOFX = nullptr;
}

QDate TFormExtOFX::LerDataISO(const QString &texto)
{
    const QDate nenhuma(1899, 12, 30);
    if (texto.size() < 10)
        return nenhuma;
    bool okAno = false, okMes = false, okDia = false;
    // Only positions are read: digits at 0–3, 5–6 and 8–9. The characters between them are not
    // checked, and anything after the tenth character is ignored.
    const int ano = texto.mid(0, 4).toInt(&okAno);
    const int mes = texto.mid(5, 2).toInt(&okMes);
    const int dia = texto.mid(8, 2).toInt(&okDia);
    // The range checks and isValid together also reject impossible days such as the 31st of a
    // 30-day month, which get the fallback date.
    if (!okAno || !okMes || !okDia || ano <= 0 || mes < 1 || mes > 12 || dia < 1 || dia > 31)
        return nenhuma;
    const QDate data(ano, mes, dia);
    return data.isValid() ? data : nenhuma;
}

TColor TFormExtOFX::CorResumo(const QString &campo, const kv::Decimal &valor)
{
    // Zero and negative values are black in every column. For example, restante 12.30 is navy,
    // restante 0 is black and conciliado 80.00 is green.
    if (valor.sign() <= 0)
        return clBlack;
    if (campo.compare(QLatin1String("conciliado"), Qt::CaseInsensitive) == 0)
        return clGreen;
    if (campo.compare(QLatin1String("restante"), Qt::CaseInsensitive) == 0)
        return clNavy;
    return clBlack;
}

QString TFormExtOFX::tipoMovimentos() const
{
    // Any text other than exactly "CREDITO" after trimming, an empty field included, selects debit
    // movements.
    return EditTipo->Text().trimmed() == QLatin1String("CREDITO") ? QStringLiteral("C") : QStringLiteral("D");
}

void TFormExtOFX::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    kv::ComAviso([this] {
        // An unreadable competence date falls back to the date of the workstation clock.
        QDate competencia = QDate::fromString(EditDtComp->Text().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!competencia.isValid())
            competencia = RelogioEstacao().date();
        // The hidden EditCxcod holds the register that filters both statement queries.
        const int caixa = TextoParaInteiro(EditCxcod->Text());
        // The inner select pairs each statement line with the sum of cxmv values that have cxmvsta
        // other than 'X', a cxmvcheckdt, and a register, type and cxmv_d_conc matching the line's.
        // The outer select groups by company, register, posting date and type, so restante is the
        // day's statement total minus what is already reconciled.
        const QStringList linhas{
            QStringLiteral("select "),
            QStringLiteral("\tcxmvofxempparcod,  "),
            QStringLiteral("\tcxmvofxcxcod,  "),
            QStringLiteral("\tcxmvofxdtposted,  "),
            QStringLiteral("\tcxmvofxtrntype,  "),
            QStringLiteral("\tsum(cxmvofxtrnamt) as cxmvofxtrnamt,  "),
            QStringLiteral("\tconciliado as conciliado,  "),
            QStringLiteral("\tsum(cxmvofxtrnamt) - conciliado as restante  "),
            QStringLiteral("from (  "),
            QStringLiteral("select  "),
            QStringLiteral("cxmvofxempparcod,  "),
            QStringLiteral("cxmvofxcod,  "),
            QStringLiteral("cxmvofxcxcod,  "),
            QStringLiteral("cxmvofxtrntype,  "),
            QStringLiteral("cxmvofxdtposted,  "),
            QStringLiteral("cxmvofxtrnamt,  "),
            QStringLiteral("(select coalesce(sum(cxmvv),0) from cxmv where cxmvsta <> 'X' and cxmvcheckdt is not null "
                           "and cxmvcxcod = cxmvofxcxcod and  "),
            QStringLiteral("     cxmv_d_conc = date(cxmvofxdtposted) and cxmvtipo = cxmvofxtrntype) as conciliado,  "),
            QStringLiteral("cxmvofxchecknum,  "),
            QStringLiteral("cxmvofxmemo  "),
            QStringLiteral("from cxmvofx  "),
            QStringLiteral("where cxmvofxtrntype = :0 "),
            QStringLiteral("and cxmvofxdtposted between :1 and :2 "),
            QStringLiteral(" ) a "),
            QStringLiteral(" where a.cxmvofxcxcod in ( :3) "),
            QStringLiteral(" group by cxmvofxempparcod,cxmvofxcxcod,cxmvofxdtposted,cxmvofxtrntype,conciliado "),
            QStringLiteral(" order by cxmvofxempparcod,cxmvofxcxcod,cxmvofxdtposted,cxmvofxtrntype,conciliado ")};
        // For a competence day D, :1 is midnight of D-2 and :2 is midnight of D+2.
        kv::AbreComValores(QCxmvOfx, linhas.join(QLatin1Char('\n')),
                           {tipoMovimentos(), competencia.addDays(-2).startOfDay(),
                            competencia.addDays(2).startOfDay(), caixa});
        for (const char *campo : {"cxmvofxtrnamt", "conciliado", "restante"})
            QCxmvOfx.FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        QCxmvOfx.FieldByName(QStringLiteral("cxmvofxdtposted"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // With no summary rows the detail is closed, so it cannot keep showing lines of another
        // day.
        if (QCxmvOfx.IsEmpty())
            QCxmvOfxDet.Close();
        // Titles load after the summary, and their candidates are then refreshed against whatever
        // line is still chosen.
        CarregarTitulos();
        AtualizarCandidatos();
    });
    // The count covers every hand-over line, including those CarregarTitulos skips for having
    // fewer than seven fields.
    EditParDes->SetText(QStringLiteral("%1 títulos selecionados").arg(Selecionados.size()));
}

void TFormExtOFX::QCxmvOfxAfterScroll(TDataSet *)
{
    kv::ComAviso([this] {
        const int caixa = TextoParaInteiro(EditCxcod->Text());
        // Both bounds take the row's cxmvofxdtposted, the value the summary grouped on, so the
        // detail holds that group's lines.
        const QDateTime postado = QCxmvOfx.FieldByName(QStringLiteral("cxmvofxdtposted"))->AsDateTime();
        // The check column starts blank in every row. Lines whose memo contains "saldo total" in
        // any letter case are left out.
        const QStringList linhas{QStringLiteral("select "),
                                 QStringLiteral("cast( '' as character(1)) as check, "),
                                 QStringLiteral("cxmvofxcod, "),
                                 QStringLiteral("cxmvofxtrntype, "),
                                 QStringLiteral("cxmvofxdtposted, "),
                                 QStringLiteral("cxmvofxtrnamt, "),
                                 QStringLiteral("cxmvofxchecknum, "),
                                 QStringLiteral("limpastring(cxmvofxmemo) as cxmvofxmemo "),
                                 QStringLiteral("from cxmvofx "),
                                 QStringLiteral("where cxmvofxmemo not ilike '%saldo total%' "),
                                 QStringLiteral("and cxmvofxdtposted between :0 and :1 "),
                                 QStringLiteral("and cxmvofxtrntype = :2 "),
                                 QStringLiteral("and cxmvofxcxcod in ( :3)"),
                                 QStringLiteral("order by cxmvofxcod")};
        kv::AbreComValores(QCxmvOfxDet, linhas.join(QLatin1Char('\n')),
                           {postado, postado, tipoMovimentos(), caixa});
        QCxmvOfxDet.FieldByName(QStringLiteral("cxmvofxtrnamt"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // Reopening drops the markers, so the chosen line's marker is restored here.
        MarcarOFXSelecionado();
    });
}

void TFormExtOFX::CarregarTitulos()
{
    // Closing first makes the grid end empty, rather than show an earlier selection, when no line
    // is usable.
    QSelectedCxmv.Close();
    // The seed select returns no rows and only fixes the column names and types. Each hand-over
    // line adds a union-all row with those casts, marked 'X', with OFX code 0 and an empty
    // candidate.
    QStringList linhas{QStringLiteral(
        "select cast(0 as integer) as CxmvCod, cast(0 as integer) as EmpParCod, cast(0 as numeric(15,2)) as Valor, "
        "cast('' as character(1)) as Tipo, cast(0 as integer) as CxCod, cast(null as date) as DtComp, "
        "cast('' as character(1)) as check, cast('' as varchar(100)) as Descricao, cast(0 as integer) as OfxCod, "
        "cast('' as varchar(255)) as OfxCandidate from cxmv where 1 = 0")};
    QVariantList valores;
    for (const QString &linha : std::as_const(Selecionados)) {
        const QStringList campos = linha.split(QLatin1Char('|'));
        if (campos.size() < 7)
            continue;
        // The placeholders returned by kv::ParametroSQL, obtained in column order, are spliced
        // into the row through %1 to %7.
        const QString movimento = kv::ParametroSQL(valores, StrToInt(campos[0].trimmed()));
        const QString empresa = kv::ParametroSQL(valores, StrToInt(campos[1].trimmed()));
        // The amount is rounded to two places to fit numeric(15,2).
        const QString valor = kv::ParametroSQL(valores, valorEntregue(campos[2]).round(2).toVariant());
        // Only the first character of the nature word is kept: "CREDITO" becomes "C", which
        // concilia tests to split credits from debits.
        const QString tipo = kv::ParametroSQL(valores, campos[3].trimmed().left(1));
        const QString caixa = kv::ParametroSQL(valores, StrToInt(campos[4].trimmed()));
        const QString data = kv::ParametroSQL(valores, LerDataISO(campos[5].trimmed()));
        // A partner's name may hold the separator itself.
        const QString parceiro = kv::ParametroSQL(valores, campos.mid(6).join(QLatin1Char('|')).left(100));
        linhas << QStringLiteral(" union all select cast(%1 as integer), cast(%2 as integer), cast(%3 as numeric(15,2)), "
                                 "cast(%4 as character(1)), cast(%5 as integer), cast(%6 as date), "
                                 "cast('X' as character(1)), cast(%7 as varchar(100)), 0, cast('' as varchar(255))")
                      .arg(movimento, empresa, valor, tipo, caixa, data, parceiro);
    }
    TColumn *marca = DBGridSelectedCxmv->Columns(0);
    // An empty parameter list is taken as no usable line. The query stays closed, the header
    // toggle is reset to unmarked and the totals show zero.
    if (valores.isEmpty()) {
        m_todosMarcados = false;
        marca->Title()->SetCaption(QStringLiteral(" "));
        AtualizarTotais();
        return;
    }
    kv::AbreComValores(QSelectedCxmv, linhas.join(QLatin1Char('\n')), valores);
    QSelectedCxmv.FieldByName(QStringLiteral("valor"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QSelectedCxmv.FieldByName(QStringLiteral("dtcomp"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // All rows arrive marked, so the header starts marked and the next title click unmarks them
    // all.
    m_todosMarcados = true;
    marca->Title()->SetCaption(kMarcaOfx);
    AtualizarTotais();
}

void TFormExtOFX::MarcarOFXSelecionado()
{
    if (!QCxmvOfxDet.Active())
        return;
    emCadaLinha(QCxmvOfxDet, [this] {
        // A row counts as chosen only when a line is selected (nonzero) and its code matches. With
        // none chosen, every row is cleared.
        const bool escolhida = QCxmvOfxDet.FieldByName(QStringLiteral("cxmvofxcod"))->AsInteger() == OfxSelecionado &&
                               OfxSelecionado != 0;
        const QString marca = escolhida ? kMarcaOfx : QStringLiteral(" ");
        // Rows that already hold the right marker are not edited, so only changed rows are posted.
        if (marcaDe(QCxmvOfxDet).trimmed() != marca.trimmed()) {
            QCxmvOfxDet.Edit();
            QCxmvOfxDet.FieldByName(QStringLiteral("check"))->SetAsString(marca);
            QCxmvOfxDet.Post();
        }
    });
}

void TFormExtOFX::DBGrid2DblClick(TObject *)
{
    if (!QCxmvOfxDet.Active() || QCxmvOfxDet.IsEmpty())
        return;
    const int codigo = QCxmvOfxDet.FieldByName(QStringLiteral("cxmvofxcod"))->AsInteger();
    // Double-clicking the chosen line again deselects it and zeroes its amount. Any other line
    // replaces the choice.
    if (codigo == OfxSelecionado) {
        OfxSelecionado = 0;
        ValorOfxSelecionado = kv::Decimal();
    } else {
        OfxSelecionado = codigo;
        ValorOfxSelecionado = QCxmvOfxDet.FieldByName(QStringLiteral("cxmvofxtrnamt"))->AsDecimal();
    }
    MarcarOFXSelecionado();
    AtualizarTotais();
    AtualizarCandidatos();
    // The walk restores the cursor through its bookmark, and Locate then puts it on the clicked
    // line by its code.
    QCxmvOfxDet.Locate(QStringLiteral("cxmvofxcod"), codigo);
}

void TFormExtOFX::DBGridSelectedCxmvDblClick(TObject *)
{
    if (!QSelectedCxmv.Active() || QSelectedCxmv.IsEmpty())
        return;
    QSelectedCxmv.Edit();
    // Post fires AfterPost, which recounts the totals. Candidates are rewritten afterwards, and an
    // unmarked row keeps the candidate text it already had.
    QSelectedCxmv.FieldByName(QStringLiteral("check"))
        ->SetAsString(marcaDe(QSelectedCxmv) == kMarcaOfx ? QStringLiteral(" ") : kMarcaOfx);
    QSelectedCxmv.Post();
    AtualizarCandidatos();
}

void TFormExtOFX::DBGridSelectedCxmvTitleClick(TColumn *Column)
{
    // Only the marker column's title toggles. Other titles and a closed query do nothing.
    if (!Column || Column->Index() != 0 || !QSelectedCxmv.Active())
        return;
    // The flag follows the header, not the rows, so after single double clicks one title click
    // sets every row to the flag's new state.
    m_todosMarcados = !m_todosMarcados;
    const QString marca = m_todosMarcados ? kMarcaOfx : QStringLiteral(" ");
    Column->Title()->SetCaption(marca);
    emCadaLinha(QSelectedCxmv, [&] {
        QSelectedCxmv.Edit();
        QSelectedCxmv.FieldByName(QStringLiteral("check"))->SetAsString(marca);
        QSelectedCxmv.Post();
    });
    // A recount is done here too, because an empty dataset posts nothing and so fires no
    // AfterPost.
    AtualizarTotais();
    AtualizarCandidatos();
}

void TFormExtOFX::AtualizarCandidatos()
{
    if (!QSelectedCxmv.Active())
        return;
    const QString candidato = OfxSelecionado == 0 ? QString()
                                                  : QStringLiteral("#%1 %2").arg(OfxSelecionado).arg(
                                                        valorTexto(ValorOfxSelecionado));
    emCadaLinha(QSelectedCxmv, [&] {
        // Only marked rows receive the candidate. Unmarked rows keep the one written while they
        // were marked.
        if (marcaDe(QSelectedCxmv) != kMarcaOfx)
            return;
        TField *codigo = QSelectedCxmv.FieldByName(QStringLiteral("ofxcod"));
        TField *texto = QSelectedCxmv.FieldByName(QStringLiteral("ofxcandidate"));
        // Rows that already match are skipped, since each post would trigger another recount.
        if (codigo->AsInteger() == OfxSelecionado && texto->AsString() == candidato)
            return;
        QSelectedCxmv.Edit();
        codigo->SetAsInteger(OfxSelecionado);
        texto->SetAsString(candidato);
        QSelectedCxmv.Post();
    });
}

void TFormExtOFX::AtualizarTotais()
{
    kv::Decimal titulos;
    if (QSelectedCxmv.Active()) {
        const TField *marca = QSelectedCxmv.FieldByName(QStringLiteral("check"));
        const TField *valor = QSelectedCxmv.FieldByName(QStringLiteral("valor"));
        // Rows are read by number through ValueAt, so neither the cursor nor the grid moves. Only
        // marked rows whose value converts to a decimal are added.
        for (int r = 1; r <= QSelectedCxmv.RecordCount(); ++r) {
            kv::Decimal v;
            if (QSelectedCxmv.ValueAt(r, marca).toString() == kMarcaOfx &&
                kv::Decimal::fromVariant(QSelectedCxmv.ValueAt(r, valor), &v))
                titulos += v;
        }
    }
    // With no line chosen, the OFX total shows 0 whatever ValorOfxSelecionado holds.
    const kv::Decimal ofx = OfxSelecionado == 0 ? kv::Decimal() : ValorOfxSelecionado;
    lbTotalTitles->SetCaption(QStringLiteral("Total títulos: R$ ") + titulos.toBr(2));
    lbTotalOfx->SetCaption(QStringLiteral("Total OFX: R$ ") + ofx.toBr(2));
    // The difference is statement minus titles: a 500.00 line against marked 320.00 and 150.00
    // shows 30.00. A negative value means the titles exceed the line, which concilia refuses.
    lbDifference->SetCaption(QStringLiteral("Diferença: R$ ") + (ofx - titulos).toBr(2));
}

void TFormExtOFX::bbImprimirClick(TObject *)
{
    kv::ComAviso([this] { concilia(); });
}

void TFormExtOFX::concilia()
{
    if (!QSelectedCxmv.Active() || QSelectedCxmv.IsEmpty())
        throw Exception(QStringLiteral("Nenhum título selecionado para conciliação."));
    // For each marked row: the key handed to the reconciliation, its amount, and whether its
    // nature is "C".
    struct Marcado {
        kv::MovimentoConciliacao chave;
        kv::Decimal valor;
        bool credito;
    };
    QList<Marcado> marcados;
    kv::Decimal total;
    // Rows are collected by record number, as in AtualizarTotais, so the grid cursor stays where
    // it is.
    for (int r = 1; r <= QSelectedCxmv.RecordCount(); ++r) {
        auto valor = [&](const char *campo) {
            return QSelectedCxmv.ValueAt(r, QSelectedCxmv.FieldByName(QString::fromLatin1(campo)));
        };
        if (valor("check").toString() != kMarcaOfx)
            continue;
        Marcado m;
        m.chave.movimento = valor("cxmvcod").toInt();
        m.chave.empresa = valor("empparcod").toInt();
        m.chave.caixa = valor("cxcod").toInt();
        kv::Decimal::fromVariant(valor("valor"), &m.valor);
        m.credito = valor("tipo").toString().trimmed() == QLatin1String("C");
        total += m.valor;
        marcados << m;
    }
    // The checks run in order (marks, then the chosen line, then the amount), so the message names
    // the first step still missing.
    if (marcados.isEmpty())
        throw Exception(QStringLiteral("Selecione pelo menos um título no grid de títulos."));
    if (OfxSelecionado == 0)
        throw Exception(
            QStringLiteral("Selecione um lançamento OFX no extrato detalhado (duplo clique no \"Detalhado\")."));
    // Equal amounts pass, so a line may be only partly covered: 470.00 of titles against a 500.00
    // line is accepted, and 520.00 is refused.
    if (total > ValorOfxSelecionado)
        throw Exception(
            QStringLiteral("O valor dos títulos selecionados não pode ser maior que o valor do OFX selecionado."));
    // The totals are reset on each attempt and split by nature: rows whose tipo is "C" add to
    // credits, all others to debits.
    TotalCreditos = kv::Decimal();
    TotalDebitos = kv::Decimal();
    QList<kv::MovimentoConciliacao> movimentos;
    for (const Marcado &m : std::as_const(marcados)) {
        movimentos << m.chave;
        (m.credito ? TotalCreditos : TotalDebitos) += m.valor;
    }
    if (movimentos.isEmpty())
        throw Exception(QStringLiteral("Nenhum título selecionado possui lançamento OFX correspondente. Nada foi "
                                       "conciliado."));
    // If the commit throws, the exception reaches the ComAviso in bbImprimirClick before Conciliou
    // or the markers change, so the same selection can be retried.
    kv::ConciliaComExtrato(this, movimentos, OfxSelecionado, RelogioEstacao(), CodigoUsuario);
    Conciliou = true;

    // After the commit every row is unmarked and the header reset. mrOk then ends the modal
    // session, and the caller can read Conciliou and the totals.
    emCadaLinha(QSelectedCxmv, [this] {
        QSelectedCxmv.Edit();
        QSelectedCxmv.FieldByName(QStringLiteral("check"))->SetAsString(QStringLiteral(" "));
        QSelectedCxmv.Post();
    });
    m_todosMarcados = false;
    DBGridSelectedCxmv->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    Mensagem(QStringLiteral("%1 título(s) conciliado(s) com sucesso.").arg(movimentos.size()), 8);
    SetModalResult(mrOk);
}
