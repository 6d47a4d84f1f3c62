/* A library the run-time loading tests open by path. */
int kv_teste_soma(int a, int b)
{
    return a + b;
}
