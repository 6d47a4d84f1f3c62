/*
 * Builds the filter group of the protest screens and runs their marking list. CriaPainelProtesto
 * lays out the controls, and PainelProtesto::Filtro copies them into a FiltroBaixados without an
 * amount. ListaProtesto::Prepara has to run before Abre, because it sets the query's rules and the
 * grid handlers that call MarcaLinha and CliqueTitulo. Abre, MarcaLinha and CliqueTitulo all end
 * in MostraTotal, so the status bar keeps the marked sum current after each change.
 */
#include "finance/receivables/PainelProtesto.h"

#include "core/TCriadorSQL.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QRegularExpressionValidator>

namespace kv {

FiltroBaixados PainelProtesto::Filtro() const
{
    FiltroBaixados f;
    f.data = RGData->ItemIndex();
    f.de = DTP1->Date();
    f.ate = DTP2->Date();
    f.qualquerData = CheckQualquerData->Checked();
    f.cobranca = EditTCCod->Text();
    f.devedor = EditParCod->Text();
    f.documento = EditDocumento->Text();
    f.notaFiscal = EditNotaFiscal->Text();
    return f;
}

PainelProtesto CriaPainelProtesto(QWidget *form, const char *rotuloParceiro)
{
    PainelProtesto p;
    p.grupo = new TGroupBox(form, QStringLiteral("Filtro"));
    p.grupo->SetName(QStringLiteral("GroupBoxFiltro"));
    p.grupo->SetAlign(alTop);
    p.grupo->SetHeight(120);
    p.RGData = EscolhaEm(p.grupo, "RGData", "Vencimento",
                         {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")}, 1, 8, 16, 240, 2);
    p.DTP1 = DataEm(p.grupo, "DTP1", 8, 84);
    p.DTP2 = DataEm(p.grupo, "DTP2", 126, 84);
    p.CheckQualquerData = CaixaEm(p.grupo, "CheckQualquerData", "Qualquer Data", 250, 86, 120);
    p.EditDocumento = TextoFiltroEm(p.grupo, "EditDocumento", "Documento", 380, 16, 110);
    p.EditNotaFiscal = TextoFiltroEm(p.grupo, "EditNotaFiscal", "Nota Fiscal", 500, 16, 110);
    p.EditTCCod = CodigoComLookup(p.grupo, "EditTCCod", "Tipo de cobrança", 380, 60,
                                  ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                              QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order "
                                                             "by tcdes")))
                      .codigo;
    p.EditParCod = CodigoComLookup(p.grupo, "EditParCod", rotuloParceiro, 720, 60,
                                   ProvedorSQL(QStringLiteral("select pardes as Descrição from par where parcod=:0"),
                                               QStringLiteral("select parcod as Código,pardes as Razão, parfan as "
                                                              "Fantasia, parcnpjcpf as CNPJCPF from par where pardes "
                                                              "like :0 order by Razão;")))
                       .codigo;
    // Collection-type codes are limited to three digits; the partner code has no length limit.
    p.EditTCCod->setMaxLength(3);
    for (TEdit *e : {p.EditTCCod, p.EditParCod})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return p;
}

void ListaProtesto::Prepara(TDataSource &fonte)
{
    // Cached updates keep the marks in memory. Aborting BeforeInsert and BeforeDelete keeps the
    // grid from adding or removing documents.
    Query->SetCachedUpdates(true);
    Query->BeforeInsert = [](TDataSet *) { Abort(); };
    Query->BeforeDelete = [](TDataSet *) { Abort(); };
    fonte.SetDataSet(Query);
    // The handlers keep `this`, so the ListaProtesto must stay at the same address for as long as
    // the grid can fire them.
    Grade->OnDblClick = [this](TObject *) { MarcaLinha(); };
    Grade->OnTitleClick = [this](TColumn *c) { CliqueTitulo(c); };
}

void ListaProtesto::Abre(const QString &sql, const QVariantList &valores, TToolButton *gravar)
{
    AbreComValores(*Query, sql, valores);
    const bool linhas = !Query->IsEmpty();
    // With no rows, the grid is read-only and saving is disabled.
    Grade->SetReadOnly(!linhas);
    gravar->SetEnabled(linhas);
    // Resetting the title to a blank makes the next click on it mark every row.
    Grade->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    MostraTotal();
}

void ListaProtesto::MarcaLinha()
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    AlternaMarca(*Query);
    MostraTotal();
}

void ListaProtesto::CliqueTitulo(TColumn *coluna)
{
    // Any title other than the mark column's, and a null column, go to the column search.
    if (!coluna || coluna->Index() != 0) {
        BuscaNaColunaDocumentos(coluna);
        return;
    }
    if (!Query->Active() || Query->IsEmpty())
        return;
    // Every row is marked, with no test per row. The title flips between "X" and a blank to show
    // which way the next click will go.
    const bool marcar = coluna->Title()->Caption() != QLatin1String("X");
    coluna->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    TField *marca = Query->FieldByName(QStringLiteral("check"));
    for (Query->First(); !Query->Eof(); Query->Next()) {
        Query->Edit();
        marca->SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
        Query->Post();
    }
    // Returns to the first row, since the loop leaves the cursor past the last one.
    Query->First();
    MostraTotal();
}

void ListaProtesto::MostraTotal()
{
    Status->Panels(0)->SetText(Rotulo);
    // The total is the sum of the docv column over the rows marked "X".
    Status->Panels(1)->SetText(SomaMarcados(*Query, "docv").format(u"##,#00.00"));
}

} // namespace kv
