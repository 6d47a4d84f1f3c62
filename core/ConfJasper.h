#pragma once
// The connection file of the external report runner: "conf.ini" in the
// program's folder, one section "Jasper" naming the server, port and
// database of the program's own connection with the read-only account
// "consulta". Rewritten whole at every start, so hand-made keys never last.

#include <QString>

#include <functional>

// Rewrites the program folder's "conf.ini" from the data source of `vuzov`'s
// alias. Missing connection data raise their message; a file that cannot be
// written raises "Cannot create file ...".
void GravaConfJasper();

namespace kv {

struct DadosConfJasper {
    QString Servername;
    int Port = 5432;
    QString Database;
    QString SenhaConsulta;  // password of the read-only account
};

// Deletes `arquivo` and writes it again. `dados` is asked only after the
// first key is on disk: when it raises, the file holds that key alone.
void GravaConfJasper(const QString &arquivo, const std::function<DadosConfJasper()> &dados);

} // namespace kv
