/*
 * Registers the three label screens by name and the label data module's factory with the shell,
 * then fills two core hooks. Label printing goes to the DMEtiqueta module, and the label sheet
 * register opens as a modal dialog.
 */
#include "printing/labels/RegistroEtiquetas.h"

#include "core/GanchosImpressao.h"
#include "printing/labels/TDMEtiqueta.h"
#include "printing/labels/TFormImprEtiq.h"
#include "printing/labels/TFormLayEtiqZebra.h"
#include "printing/labels/TFrmConfGEtiq.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelas.h"

#include <QPointer>

namespace kv {

void RegistraTelasEtiquetas()
{
    RegistraTela(QStringLiteral("TFormLayEtiqZebra"), TelaDe(FormLayEtiqZebra));
    RegistraTela(QStringLiteral("TFormImprEtiq"), TelaDe(FormImprEtiq));
    RegistraTela(QStringLiteral("TFrmConfGEtiq"), TelaDe(FrmConfGEtiq));
    RegistraModuloDados(QStringLiteral("TDMEtiqueta"), [](QObject *dono) -> QObject * { return new TDMEtiqueta(dono); });
    ImprimeEtiquetasHook = [](int layout, const QList<TZebraItem> &itens, int intervalo, MemoBase *log) {
        TDMEtiqueta *modulo = DMEtiqueta();
        // With no label module, the routine is refused by name through RecusaRotinaIndisponivel.
        if (!modulo)
            RecusaRotinaIndisponivel("ImprimeEtiquetas");
        modulo->ImprimeEtiquetas(layout, itens, intervalo, log);
    };
    CadastroFolhaEtiquetasHook = [] {
        // A QPointer, so the delete after ShowModal deletes nothing if the form was already
        // destroyed while it was shown.
        QPointer<TFrmConfGEtiq> cadastro = new TFrmConfGEtiq();
        cadastro->ShowModal();
        delete cadastro.data();
    };
}

} // namespace kv
